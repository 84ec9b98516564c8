#pragma once
// One room: its players in actor order, the master client, properties, networked objects,
// buffered calls and state-stream order. It enforces who may do what; everything a client asks
// of a room arrives here with the real sender.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/net/Protocol.h"
#include "engine/net/StreamOrder.h"
#include "server/Limits.h"
#include "server/Outbox.h"
#include "server/TokenBucket.h"

namespace server {

namespace msg = engine::net::msg;
using engine::PropertyTable;

// Why a property table may not be kept (too many keys, too many bytes, or, with `lobbyKeys`,
// too many bytes shown in the lobby); empty when it may.
std::string PropertiesFault(const PropertyTable& table, const std::vector<std::string>& lobbyKeys,
                            const Limits& limits);

// The room's reliable messages a seat was sent and its client has not acknowledged (RoomAck), so
// a client that rejoins after a drop gets those it missed. Numbered from the seat's RoomJoined.
struct SeatLog {
  std::deque<engine::net::Bytes> messages;
  uint32_t first = 0;  // the number of messages.front()
  size_t bytes = 0;
  uint32_t sent() const { return first + static_cast<uint32_t>(messages.size()); }
  void DropOldest() {
    bytes -= messages.front().size();
    messages.pop_front();
    ++first;
  }
};

struct Member {
  int32_t actor = 0;
  PeerId peer = 0;  // while active
  std::string nickname;
  PropertyTable properties;
  std::set<int32_t> refusedStreams;  // views whose streams from this player were dropped, logged
  // With a reconnection window: false while the player's connection is gone and its seat kept.
  bool active = true;
  std::string token;  // takes the seat back; empty when none was issued
  SeatLog kept;
  std::optional<TokenBucket> voice;  // the voice this player may still send; full at its first
  bool voiceDropLogged = false;
};

// What came of a rejoin.
enum class RejoinOutcome {
  Taken,    // the seat is the new connection's
  Refused,  // no such seat, or the wrong token
  Lost,     // the seat's missed messages are no longer all kept: it cannot be taken back
};

// Views per player whose refused streams are logged; beyond it they are dropped without a line.
inline constexpr size_t kMaxRefusedStreamsLogged = 256;

class Room {
 public:
  // `firstActor` is the number of the room's first player (only tests start elsewhere). With a
  // `playerTtlMs` window, each player gets a rejoin token and the room keeps what it sends them
  // until they acknowledge it.
  Room(std::string name, const engine::net::RoomOptions& options, uint64_t order,
       const Limits& limits, int32_t firstActor = 1, int64_t playerTtlMs = 0);

  const std::string& name() const { return name_; }
  size_t playerCount() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  bool open() const { return open_; }
  bool visible() const { return visible_; }
  // No seat, or no actor number, is left for another player.
  bool IsFull() const;
  // Room operations refused so far (a Refused answer each).
  uint64_t refusals() const { return refusals_; }
  uint64_t order() const { return order_; }
  int32_t master() const { return master_; }
  const PropertyTable& properties() const { return properties_; }
  // Every expected key is present with an equal value.
  bool Matches(const PropertyTable& expected) const;
  engine::net::RoomInfo Info() const;

  // Seats a player: it receives the room (in as many messages as its players need), the live
  // objects and the buffered calls in order; the others learn of the arrival. Returns the new
  // actor number.
  int32_t Add(PeerId peer, const std::string& nickname, bool created, Outbox& out);
  // Removes a player: its objects and buffered calls go, the master passes on if it was the
  // master, and every remaining client gets one PlayerLeft.
  void Remove(int32_t actor, Outbox& out);

  // The player's connection is gone: it stays as an inactive player (actor number, objects,
  // properties and buffered calls kept), the others are told, and the master role passes to the
  // lowest active player when it held it.
  void Deactivate(int32_t actor, Outbox& out);
  // `peer` takes back the seat of `m.actor` with the seat's token: it gets RoomRejoined and the
  // room's messages after the `m.received` it took. `previous` is the connection that held the
  // seat when it was still active (0 when none). `why` says why not, without the token.
  RejoinOutcome Rejoin(const msg::RejoinRoom& m, PeerId peer, Outbox& out, PeerId& previous,
                       std::string& why);
  bool IsActive(int32_t actor) const;
  // A voice frame from a seated player, relayed to the others of the room with its sender on
  // the voice channel; false when it is dropped for being over the player's voice rate.
  bool Voice(int32_t actor, const msg::VoiceFrame& m, int64_t nowMs, Outbox& out);

  // A room operation from a seated player. Returns true when what the lobby shows changed.
  bool Handle(int32_t actor, const engine::net::Message& message, Outbox& out);

 private:
  struct View {
    msg::Instantiated record;  // owner kept current
  };
  // The late joiner's replay: an instantiation (by view id) or a buffered call.
  struct LogEntry {
    int32_t viewId = 0;
    bool instantiation = false;
    msg::RpcEvent call;
    size_t bytes = 0;  // encoded, as the late joiner receives it
  };

  bool On(const Member& who, const msg::SetRoomProperties& m, Outbox& out);
  bool On(const Member& who, const msg::SetRoomFlag& m, Outbox& out);
  bool On(const Member& who, const msg::SetPlayerProperties& m, Outbox& out);
  bool On(const Member& who, const msg::SetMasterClient& m, Outbox& out);
  bool On(const Member& who, const msg::Instantiate& m, Outbox& out);
  bool On(const Member& who, const msg::Destroy& m, Outbox& out);
  bool On(const Member& who, const msg::RequestOwnership& m, Outbox& out);
  bool On(const Member& who, const msg::TransferOwnership& m, Outbox& out);
  bool On(const Member& who, const msg::Rpc& m, Outbox& out);
  bool On(const Member& who, const msg::Stream& m, Outbox& out);
  bool On(const Member& who, const msg::LoadLevel& m, Outbox& out);
  bool On(const Member& who, const msg::RoomAck& m, Outbox& out);
  template <class T>
  bool On(const Member& who, const T&, Outbox& out);

  Member* Find(int32_t actor);
  // The lowest actor number that no player holds and no live view is numbered for; 0 if none.
  int32_t LowestFreeActor() const;
  bool ViewExists(int32_t viewId) const;
  // The actor who may stream to, transfer or answer for a view: its owner, or the master.
  int32_t Controller(int32_t viewId) const;
  void Refuse(const Member& who, Outbox& out, const std::string& why);
  void Broadcast(const engine::net::Message& message, Outbox& out, int32_t except = 0,
                 engine::net::Channel channel = engine::net::Channel::Reliable);
  void SendTo(int32_t actor, const engine::net::Message& message, Outbox& out);
  void Send(Member& m, const engine::net::Message& message, Outbox& out);
  // Every message of the room to a player goes through here: kept for a rejoin (reliable ones,
  // with a window), and sent while the player is active.
  void Deliver(Member& m, engine::net::Channel channel, const engine::net::Bytes& encoded,
               Outbox& out);
  // The lowest actor number of an active player; 0 when none is.
  int32_t LowestActive() const;
  // Hands the master role to the lowest active player when the master is inactive.
  void PassMasterIfInactive(Outbox& out);
  void DestroyView(int32_t viewId);
  void SendSnapshot(Member& joiner, bool created, Outbox& out);
  // Why a buffered call of `bytes` from `who` may not be kept; empty when it may.
  std::string BufferFault(const Member& who, size_t bytes) const;
  // Why `bytes` more may not be kept for late joiners; empty when they may.
  std::string ReplayFault(size_t bytes) const;
  template <class P>
  void EraseLog(P pred);

  std::string name_;
  int32_t maxPlayers_;
  bool open_;
  bool visible_;
  PropertyTable properties_;
  std::vector<std::string> lobbyKeys_;
  uint64_t order_;
  std::vector<Member> members_;  // in actor order
  int32_t nextActor_;            // 0 when no number is left
  bool reusingActors_ = false;   // every number up to kMaxActor has been handed out
  int32_t master_ = 0;
  int32_t level_ = -1;
  std::map<int32_t, View> views_;
  std::vector<LogEntry> log_;
  size_t logBytes_ = 0;
  const Limits& limits_;
  std::map<int32_t, int32_t> sceneOwners_;  // scene views handed to a player
  engine::net::StreamOrder streamOrder_;
  uint64_t refusals_ = 0;
  int64_t playerTtlMs_ = 0;
};

}  // namespace server
