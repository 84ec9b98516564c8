#pragma once
// The lobby and matchmaking of the room service: rooms per region and application version,
// the service-wide player and room counts, join-random-or-create (the fullest open room first),
// create and join by name, and the hand-over of room operations to the player's room.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "server/Room.h"
#include "server/RoomDirectory.h"

namespace server {

struct ClientInfo {
  std::string nickname;
  std::string region;
  std::string appVersion;
};

class RoomService {
 public:
  // Every new room numbers its first player `firstActor` (only tests start elsewhere). With a
  // `playerTtlMs` window, a player whose connection drops keeps its seat that long.
  RoomService(Outbox& out, const Limits& limits, int32_t firstActor = 1, int64_t playerTtlMs = 0)
      : out_(out), limits_(limits), firstActor_(firstActor), playerTtlMs_(playerTtlMs) {}

  // A peer whose hello was accepted: it is told the service's counts.
  void Connect(PeerId peer, ClientInfo info);
  // The peer is gone: it leaves the lobby, and its room, unless its connection dropped
  // (`dropped`) and the window keeps its seat until `nowMs` + the window.
  void Disconnect(PeerId peer, bool dropped = false, int64_t nowMs = 0);
  void Handle(PeerId peer, const engine::net::Message& message);
  // The inactive players whose window ended by `nowMs` leave their rooms.
  void Expire(int64_t nowMs);
  // A voice frame: relayed to the peer's room, or dropped when it is in none (one log line per
  // peer: a frame or two are honestly in flight when a player leaves).
  void Voice(PeerId peer, const msg::VoiceFrame& m, int64_t nowMs);
  // Voice frames dropped so far: from peers in no room, or over their sender's rate.
  uint64_t droppedVoiceFrames() const { return droppedVoiceFrames_; }
  // Sends the lobbies what changed since the last call.
  void Flush();

  size_t playerCount() const { return players_.size(); }
  size_t roomCount() const { return roomCount_; }
  // The refused room operations so far, by code.
  const std::map<engine::net::ErrorCode, uint64_t>& refusals() const { return refusals_; }
  // The room operations refused so far (outside a room, or by the room's rules).
  uint64_t refusedOperations() const { return refusedOperations_; }

  // With a directory the lobby, matchmaking and room names span every server that shares it.
  void SetDirectory(RoomDirectory* directory) { directory_ = directory; }
  // The directory read new rooms of other servers in these scopes, or new counts.
  void DirectoryChanged(const std::set<std::string>& scopes);
  // Every room with its scope, for the directory to publish.
  template <class F>
  void ForEachRoom(F&& f) const {
    for (const auto& [scope, rooms] : rooms_) {
      for (const auto& [name, room] : rooms) f(scope, *room);
    }
  }

 private:
  struct Player {
    ClientInfo info;
    bool inLobby = false;
    Room* room = nullptr;
    int32_t actor = 0;
    size_t roomsCreated = 0;
    bool voiceOutsideLogged = false;
  };
  using RoomMap = std::map<std::string, std::unique_ptr<Room>>;

  void On(PeerId peer, Player& p, const msg::JoinLobby&);
  void On(PeerId peer, Player& p, const msg::LeaveLobby&);
  void On(PeerId peer, Player& p, const msg::JoinRandom& m);
  void On(PeerId peer, Player& p, const msg::CreateRoom& m);
  void On(PeerId peer, Player& p, const msg::JoinRoom& m);
  void On(PeerId peer, Player& p, const msg::LeaveRoom&);
  void On(PeerId peer, Player& p, const msg::RejoinRoom& m);
  void OnRoomOperation(PeerId peer, Player& p, const engine::net::Message& message);

  // False (and the failure sent) when the player may not enter a room now.
  bool MayEnter(PeerId peer, const Player& p, engine::net::Operation op);
  void Create(PeerId peer, Player& p, std::string name, const engine::net::RoomOptions& options,
              engine::net::Operation op);
  void Seat(PeerId peer, Player& p, Room& room, bool created);
  void LeaveRoom(PeerId peer, Player& p);
  // The actor leaves the room for good; a room left empty goes.
  void RemoveSeat(const std::string& scope, Room& room, int32_t actor);
  void ForgetExpiry(const Room& room, int32_t actor);
  void Fail(PeerId peer, engine::net::Operation op, engine::net::ErrorCode code, std::string why);
  static std::string ScopeOf(const Player& p) { return p.info.region + "/" + p.info.appVersion; }
  RoomMap& RoomsOf(const Player& p) { return rooms_[ScopeOf(p)]; }
  // The players and rooms of the whole service.
  ServiceCounts Counts() const;
  // A free name for a room the server names; empty when none could be claimed.
  std::string FreeName(const Player& p);
  // Sends the peer to another server for `room`; false without a directory that knows one.
  bool Redirect(PeerId peer, engine::net::Operation op, const std::optional<std::string>& address,
                const std::string& room);
  // The fullest open room of the other servers that matches, when it is fuller than `players`.
  const RemoteRoom* FullerElsewhere(const Player& p, const PropertyTable& expected,
                                    size_t players) const;
  void MarkLobby(const Player& p);
  // The room list in as many parts as it needs.
  std::vector<msg::RoomList> ListOf(const std::string& scope) const;
  void SendList(PeerId peer, const std::vector<engine::net::Bytes>& parts);

  Outbox& out_;
  const Limits& limits_;
  int32_t firstActor_;
  int64_t playerTtlMs_;
  // Where an inactive player's window ends.
  struct KeptSeat {
    std::string scope;
    Room* room = nullptr;
    int32_t actor = 0;
  };
  std::multimap<int64_t, KeptSeat> expiries_;
  std::map<PeerId, Player> players_;
  std::map<std::string, RoomMap> rooms_;  // by region and application version
  size_t roomCount_ = 0;
  uint64_t nextRoomOrder_ = 0;
  uint64_t nextRoomName_ = 0;
  std::set<std::string> dirtyLists_;
  bool statsDirty_ = false;
  RoomDirectory* directory_ = nullptr;
  std::map<engine::net::ErrorCode, uint64_t> refusals_;
  uint64_t refusedOperations_ = 0;
  uint64_t droppedVoiceFrames_ = 0;
};

}  // namespace server
