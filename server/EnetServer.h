#pragma once
// The server core on ENet: one host, channel 0 reliable ordered, channel 1 unreliable
// sequenced. Each pass drains every waiting event and then flushes, so what arrived together
// goes out together, one datagram per channel per recipient.
//
// A peer has at most kReliableInFlight reliable datagrams with ENet that it has not acknowledged;
// the rest wait here, in order, until it acknowledges. ENet walks every queued packet of every
// peer on each pass, so a peer that has vanished without a goodbye must not gather a backlog
// there while it times out: that walk made a thousand dead peers cost a whole core, and kept
// live peers waiting for their turn.
#include <enet/enet.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/net/Transport.h"

namespace server {

struct EnetServerConfig {
  std::string bind = "127.0.0.1";
  uint16_t port = 5055;
  size_t maxPeers = 4095;
  uint32_t timeoutMs = 10000;
};

// Reliable datagrams one peer may have with ENet, sent and not acknowledged or not yet sent: room
// for the traffic of a busy room on a slow link (a datagram per 5 ms pass over a 300 ms round
// trip), small enough that ENet's walk over the queues stays cheap for any number of peers.
inline constexpr size_t kReliableInFlight = 64;

// The kernel's buffers of the server's one socket. ENet asks for 256 KB, which holds only a few
// hundred small datagrams: with thousands of clients, more than that arrives while one pass runs,
// the kernel drops the rest, and each loss costs a resend a round trip or more later (the tail of
// the latency) and more traffic. The kernel caps the size at net.core.rmem_max / wmem_max.
inline constexpr int kServerSocketBufferBytes = 8 << 20;

class EnetServer : public engine::net::ServerOutput {
 public:
  explicit EnetServer(engine::net::ServerHandler& handler);
  ~EnetServer() override;
  EnetServer(const EnetServer&) = delete;
  EnetServer& operator=(const EnetServer&) = delete;

  // False, with the reason in `error`, when the address cannot be bound.
  bool Start(const EnetServerConfig& config, std::string& error);
  // One pass: waits up to `waitMs` for input, handles all of it, flushes.
  void Pass(uint32_t waitMs);
  // Passes until `stop` is set.
  void Run(const std::atomic<bool>& stop);
  // Called just before a disconnect is handed on when the peer closed on purpose (its disconnect
  // data is DisconnectByClientLogic): what it sent last may be lost with the close, so the core
  // hears it from here and does not keep its seat for a rejoin.
  void OnGoodbye(std::function<void(engine::net::PeerId)> listener) {
    goodbye_ = std::move(listener);
  }
  uint16_t port() const { return host_ ? host_->address.port : 0; }

  void Send(engine::net::PeerId peer, engine::net::Channel channel,
            engine::net::Bytes datagram) override;
  void Disconnect(engine::net::PeerId peer, engine::net::DisconnectCause cause) override;

 private:
  struct Link {
    ENetPeer* peer = nullptr;
    size_t inFlight = 0;
    std::deque<engine::net::Bytes> held;  // reliable datagrams waiting for acknowledgements
  };

  void Handle(const ENetEvent& event, int64_t now);
  bool SendReliable(engine::net::PeerId id, Link& link, const engine::net::Bytes& datagram);
  // Hands ENet the held datagrams of the peers that have acknowledged enough since.
  void ReleaseHeld();
  static void OnPacketFreed(ENetPacket* packet);
  // One line for a peer whose connection ENet closed: a timeout, or the cause the peer gave.
  void LogDeparture(engine::net::PeerId peer, enet_uint32 data) const;

  engine::net::ServerHandler& handler_;
  ENetHost* host_ = nullptr;
  uint32_t timeoutMs_ = 10000;
  std::map<engine::net::PeerId, Link> peers_;
  std::set<engine::net::PeerId> holding_;  // peers with held datagrams
  engine::net::PeerId nextPeer_ = 1;
  std::function<void(engine::net::PeerId)> goodbye_;
};

}  // namespace server
