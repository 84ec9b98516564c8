#pragma once
// Stands between EnetServer and the server core, changing nothing either does: it stamps each
// datagram as ENet hands it to the core and each datagram the core hands back to ENet, and
// keeps their bytes. After the run, the calls and stream updates inside them are matched, so
// every relayed message, per recipient, gets the time the room service added to it.
//
// Decoding waits until the run is over because it costs more than the relaying itself; while
// recording, a datagram costs a clock read and a copy into storage taken before the run.
#include <cstdint>
#include <vector>

#include "engine/net/Transport.h"

namespace bench {

// Calls and stream updates carry [stamp, sender's seat]: the pair names one message.
struct RelayedTimes {
  // From arrival until the datagram carrying it is handed to ENet.
  std::vector<int64_t> handedNs;
  // The same, in the passes the scheduler never took the core from: the server's own cost.
  std::vector<int64_t> calmHandedNs;
  // From arrival until the end of the pass that flushed it onto the wire.
  std::vector<int64_t> flushedNs;
  size_t passes = 0;
  size_t preemptedPasses = 0;
  uint64_t arrived = 0;     // calls and stream updates recorded on the way in
  uint64_t unmatched = 0;   // forwarded ones whose arrival was not recorded
  bool overflowed = false;  // storage ran out, so recording stopped early
};

class RelayTap : public engine::net::ServerHandler, public engine::net::ServerOutput {
 public:
  RelayTap(engine::net::ServerHandler& core, size_t byteCapacity, size_t datagramCapacity);

  void SetOutput(engine::net::ServerOutput* output) { output_ = output; }

  // Called by the server thread around each pass, so a pass is recorded whole or not at all.
  void BeginPass(bool recording);
  void EndPass();

  void OnPeerConnected(engine::net::PeerId peer, int64_t nowMs) override;
  void OnPeerDatagram(engine::net::PeerId peer, engine::net::Channel channel,
                      std::span<const uint8_t> data, int64_t nowMs) override;
  void OnPeerDisconnected(engine::net::PeerId peer, int64_t nowMs) override;
  void Flush(int64_t nowMs) override;

  void Send(engine::net::PeerId peer, engine::net::Channel channel,
            engine::net::Bytes datagram) override;
  void Disconnect(engine::net::PeerId peer, engine::net::DisconnectCause cause) override;

  // Once the server thread has stopped.
  RelayedTimes Match() const;

 private:
  struct Pass {
    int64_t endNs = 0;
    bool preempted = false;
  };
  struct Datagram {
    int64_t ns = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t pass = 0;
    bool outgoing = false;
  };

  // Where the bytes went, or null when storage is full.
  Datagram* Keep(std::span<const uint8_t> data, bool outgoing);

  engine::net::ServerHandler& core_;
  engine::net::ServerOutput* output_ = nullptr;
  std::vector<uint8_t> bytes_;
  std::vector<Datagram> datagrams_;
  std::vector<Pass> passes_;
  long preemptedBefore_ = 0;
  size_t usedBytes_ = 0;
  size_t usedDatagrams_ = 0;
  bool recording_ = false;
  bool overflowed_ = false;
};

}  // namespace bench
