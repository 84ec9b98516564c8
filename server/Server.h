#pragma once
// The transport-free server: it decodes every datagram with bounds and type checks, admits
// peers (region, protocol, the service's maximum of concurrent users), hands room and chat
// requests to their services, and sends each recipient one datagram per channel per flush.
// It never trusts a peer: a malformed datagram is dropped and logged, a peer that keeps sending
// them, floods requests or falls silent is disconnected, and everyone else plays on.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/net/Transport.h"
#include "server/ChatService.h"
#include "server/Outbox.h"
#include "server/RoomService.h"
#include "server/TokenBucket.h"

namespace server {

struct ServerConfig {
  std::vector<std::string> regions{"us", "eu", "asia"};
  // Room-service users admitted at once; 0 means no limit.
  size_t maxCcu = 0;
  // A peer heard from for this long is disconnected.
  int64_t timeoutMs = 10000;
  // Malformed datagrams tolerated from one peer before it is disconnected.
  int maxMalformed = 5;
  // Messages one peer may send per second, on average: a token bucket refilled at this rate...
  int operationLimit = 2000;
  // ...that holds this many messages, so a burst of arrivals (jitter, a resend after a loss, a
  // join that sends several requests at once) does not count as flooding. 0: one second's worth.
  int operationBurst = 0;
  // The actor number of a room's first player. Tests start near engine::net::kMaxActor to reach
  // the end of the actor numbers in a few joins.
  int32_t firstActor = 1;
  // Messages a chat channel keeps.
  size_t chatHistory = 100;
  // What one client can make the server keep (Limits.h).
  Limits limits;
  // 0: what arrived in one pass goes out at the end of it. Otherwise queued datagrams go out at
  // most this often, which bounds the datagrams of unsynchronised clients at the cost of latency.
  int64_t sendIntervalMs = 0;
  // 0: a player leaves its room when its connection ends. Otherwise a player whose connection
  // drops (it times out, or closes without leaving) stays in its room as inactive this long, and
  // its client may take the seat back with the token it got at join.
  int64_t playerTtlMs = 0;
};

struct ServerStats {
  uint64_t datagramsIn = 0;
  uint64_t datagramsOut = 0;
  uint64_t messagesIn = 0;
  uint64_t messagesOut = 0;
  uint64_t malformed = 0;
  // Connections the server closed, by cause, and under None those the peer closed.
  std::map<engine::net::DisconnectCause, uint64_t> disconnects;
};

class Server : public engine::net::ServerHandler, private Outbox {
 public:
  explicit Server(ServerConfig config);

  void SetOutput(engine::net::ServerOutput* output) { output_ = output; }

  void OnPeerConnected(PeerId peer, int64_t nowMs) override;
  void OnPeerDatagram(PeerId peer, engine::net::Channel channel, std::span<const uint8_t> data,
                      int64_t nowMs) override;
  void OnPeerDisconnected(PeerId peer, int64_t nowMs) override;
  void Flush(int64_t nowMs) override;

  // The peer closed its connection on purpose: when its disconnect comes it leaves its room,
  // whatever the reconnection window.
  void NoteGoodbye(PeerId peer);

  // Tells every peer the service is stopping and closes their connections at the next flush.
  void Shutdown();

  const ServerConfig& config() const { return config_; }
  const ServerStats& stats() const { return stats_; }
  const RoomService& rooms() const { return rooms_; }
  RoomService& rooms() { return rooms_; }
  const ChatService& chat() const { return chat_; }
  size_t peerCount() const { return peers_.size(); }

 private:
  enum class Kind { Pending, Room, Chat };
  struct Peer {
    Kind kind = Kind::Pending;
    bool closing = false;
    bool saidGoodbye = false;
    engine::net::DisconnectCause closeCause = engine::net::DisconnectCause::None;
    int64_t lastHeard = 0;
    int malformed = 0;
    // Messages the peer may still send at once.
    TokenBucket allowance;
    engine::net::DatagramBuilder out[engine::net::kChannelCount];
    bool pending = false;  // listed in pending_
  };

  void Queue(PeerId peer, engine::net::Channel channel, const engine::net::Bytes& encoded) override;
  // The peer's queue on `channel`, with the peer listed for the next flush.
  engine::net::DatagramBuilder& Out(PeerId peer, Peer& p, engine::net::Channel channel);
  void KickSilent(int64_t nowMs);
  void Close(PeerId peer, engine::net::DisconnectCause cause, const std::string& why) override;
  void Kick(PeerId peer, Peer& p, engine::net::DisconnectCause cause, const std::string& why);
  void Dispatch(PeerId peer, Peer& p, const engine::net::Message& message, int64_t nowMs);
  void Admit(PeerId peer, Peer& p, const engine::net::msg::Hello& hello);
  void Admit(PeerId peer, Peer& p, const engine::net::msg::ChatHello& hello);
  void Malformed(PeerId peer, Peer& p, const std::string& why);
  // Takes `messages` from the peer's allowance; true when the peer sends above the rate.
  bool OverLimit(Peer& p, size_t messages, int64_t nowMs);
  int Burst() const;
  // `dropped`: the connection ended without the peer's say, and a window may keep its seat.
  void Leave(PeerId peer, Peer& p, bool dropped);

  ServerConfig config_;
  engine::net::ServerOutput* output_ = nullptr;
  std::map<PeerId, Peer> peers_;
  RoomService rooms_;
  ChatService chat_;
  ServerStats stats_;
  int64_t nextSend_ = 0;
  int64_t now_ = 0;  // the transport's time of what is being handled
  // Peers with something queued: a flush visits them, not every peer.
  std::vector<PeerId> pending_;
  int64_t nextTimeoutScan_ = 0;
};

}  // namespace server
