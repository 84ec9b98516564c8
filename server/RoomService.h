#pragma once
// The lobby and matchmaking of the room service: rooms per region and application version,
// the service-wide player and room counts, join-random-or-create (the fullest open room first),
// create and join by name, and the hand-over of room operations to the player's room.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "server/Room.h"

namespace server {

struct ClientInfo {
  std::string nickname;
  std::string region;
  std::string appVersion;
};

class RoomService {
 public:
  // Every new room numbers its first player `firstActor` (only tests start elsewhere).
  RoomService(Outbox& out, const Limits& limits, int32_t firstActor = 1)
      : out_(out), limits_(limits), firstActor_(firstActor) {}

  // A peer whose hello was accepted: it is told the service's counts.
  void Connect(PeerId peer, ClientInfo info);
  // The peer is gone: it leaves its room and the lobby.
  void Disconnect(PeerId peer);
  void Handle(PeerId peer, const engine::net::Message& message);
  // Sends the lobbies what changed since the last call.
  void Flush();

  size_t playerCount() const { return players_.size(); }
  size_t roomCount() const { return roomCount_; }

 private:
  struct Player {
    ClientInfo info;
    bool inLobby = false;
    Room* room = nullptr;
    int32_t actor = 0;
    size_t roomsCreated = 0;
  };
  using RoomMap = std::map<std::string, std::unique_ptr<Room>>;

  void On(PeerId peer, Player& p, const msg::JoinLobby&);
  void On(PeerId peer, Player& p, const msg::LeaveLobby&);
  void On(PeerId peer, Player& p, const msg::JoinRandom& m);
  void On(PeerId peer, Player& p, const msg::CreateRoom& m);
  void On(PeerId peer, Player& p, const msg::JoinRoom& m);
  void On(PeerId peer, Player& p, const msg::LeaveRoom&);
  void OnRoomOperation(PeerId peer, Player& p, const engine::net::Message& message);

  // False (and the failure sent) when the player may not enter a room now.
  bool MayEnter(PeerId peer, const Player& p, engine::net::Operation op);
  void Create(PeerId peer, Player& p, std::string name, const engine::net::RoomOptions& options,
              engine::net::Operation op);
  void Seat(PeerId peer, Player& p, Room& room, bool created);
  void LeaveRoom(PeerId peer, Player& p);
  void Fail(PeerId peer, engine::net::Operation op, engine::net::ErrorCode code, std::string why);
  RoomMap& RoomsOf(const Player& p) { return rooms_[p.info.region + "/" + p.info.appVersion]; }
  void MarkLobby(const Player& p);
  // The room list in as many parts as it needs.
  std::vector<msg::RoomList> ListOf(const RoomMap& rooms) const;
  void SendList(PeerId peer, const std::vector<engine::net::Bytes>& parts);

  Outbox& out_;
  const Limits& limits_;
  int32_t firstActor_;
  std::map<PeerId, Player> players_;
  std::map<std::string, RoomMap> rooms_;  // by region and application version
  size_t roomCount_ = 0;
  uint64_t nextRoomOrder_ = 0;
  uint64_t nextRoomName_ = 0;
  std::set<std::string> dirtyLists_;
  bool statsDirty_ = false;
};

}  // namespace server
