/*
 * Keeps the connected players and the rooms of each lobby scope on this server, and turns client
 * messages into seats, failures, redirects and lobby lists. Handle sends lobby and entry messages
 * to the On overloads and passes the rest to the Room the player sits in. New seats go through
 * Seat and given-up ones through RemoveSeat, which destroys a room once its last member is gone.
 * Answers are queued in out_, while list and count changes only set dirtyLists_ and statsDirty_
 * until Flush sends them. With a directory, room names are also claimed service-wide, and rooms on
 * other servers are counted, listed and redirected to.
 */
#include "server/RoomService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"

namespace server {

using engine::net::ErrorCode;
using engine::net::Operation;

namespace {

// Returns the first reason the options cannot be used, or an empty string. An empty name passes
// the length check; Create takes it as a request for a generated one.
std::string OptionsFault(const std::string& name, const engine::net::RoomOptions& options,
                         const Limits& limits) {
  if (name.size() > engine::net::kMaxNameLength) return "the room name is too long";
  // Lobbies show the name: it holds no control characters and is valid UTF-8.
  if (engine::LogText(name, engine::net::kMaxNameLength) != name) {
    return fmt::format("the room name \"{}\" holds control characters or is not UTF-8",
                       engine::net::QuotePeerText(name));
  }
  // Zero is accepted: FullerElsewhere counts a room with maxPlayers 0 as full only at
  // kMaxPlayersPerRoom.
  if (options.maxPlayers < 0 || options.maxPlayers > engine::net::kMaxPlayersPerRoom) {
    return fmt::format("maximum players {} is outside 0..{}", options.maxPlayers,
                       engine::net::kMaxPlayersPerRoom);
  }
  if (options.lobbyKeys.size() > engine::net::kMaxProperties) return "too many listed keys";
  for (const std::string& key : options.lobbyKeys) {
    if (key.empty() || key.size() > engine::net::kMaxNameLength)
      return "a listed key is not a name";
  }
  // Nil values are dropped from the copy that is measured, so they do not count toward the
  // property limits.
  PropertyTable kept = options.properties;
  std::erase_if(kept, [](const auto& kv) { return kv.second.IsNil(); });
  if (std::string fault = PropertiesFault(kept, options.lobbyKeys, limits); !fault.empty()) {
    return "the room's properties would take " + fault;
  }
  return {};
}

// Encoding is separate from sending so that Flush can queue the same bytes to every lobby player
// of a scope.
std::vector<engine::net::Bytes> Encoded(const std::vector<msg::RoomList>& parts) {
  std::vector<engine::net::Bytes> encoded;
  for (const msg::RoomList& part : parts) encoded.push_back(engine::net::EncodeMessage(part));
  return encoded;
}

}  // namespace

// The player is stored before counting, so the Welcome includes the newcomer: the first player on
// a lone server is told 1 player and 0 rooms. An existing entry for the peer is overwritten
// without leaving its room, so a peer id must be disconnected before it is used again.
void RoomService::Connect(PeerId peer, ClientInfo info) {
  players_[peer] = Player{std::move(info)};
  statsDirty_ = true;
  ServiceCounts counts = Counts();
  out_.Queue(
      peer, msg::Welcome{static_cast<int32_t>(counts.players), static_cast<int32_t>(counts.rooms)});
}

// Players are counted by connection, so an inactive player whose seat is kept is not among them.
// The clamp to INT32_MAX is what lets callers cast both counts to int32_t.
ServiceCounts RoomService::Counts() const {
  ServiceCounts counts{players_.size(), roomCount_};
  if (directory_) {
    ServiceCounts elsewhere = directory_->Elsewhere();
    counts.players += elsewhere.players;
    counts.rooms += elsewhere.rooms;
  }
  // What the wire carries.
  counts.players = std::min<size_t>(counts.players, INT32_MAX);
  counts.rooms = std::min<size_t>(counts.rooms, INT32_MAX);
  return counts;
}

// The counts are marked even when `scopes` is empty, because totals elsewhere can change without
// any list changing.
void RoomService::DirectoryChanged(const std::set<std::string>& scopes) {
  dirtyLists_.insert(scopes.begin(), scopes.end());
  statsDirty_ = true;
}

// A dropped connection keeps its seat when there is a reconnection window; otherwise the player
// leaves the room at once. In both cases the player entry goes, so a return arrives as a new peer
// with RejoinRoom.
void RoomService::Disconnect(PeerId peer, bool dropped, int64_t nowMs) {
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  Player& p = it->second;
  if (dropped && playerTtlMs_ > 0 && p.room) {
    engine::log::Info("room \"{}\": actor {} ({}) is inactive; its seat is kept for {} ms",
                      engine::LogText(p.room->name()), p.actor, engine::LogText(p.info.nickname),
                      playerTtlMs_);
    p.room->Deactivate(p.actor, out_);
    // The entry points at the room, which stays alive because the inactive player is still a
    // member and the room is therefore not empty. A drop at 10000 with a window of 30000 expires
    // once Expire is called with 40000 or later.
    expiries_.emplace(nowMs + playerTtlMs_, KeptSeat{ScopeOf(p), p.room, p.actor});
    // With no room set, the LeaveRoom below does nothing and the kept seat survives.
    p.room = nullptr;
  }
  LeaveRoom(peer, p);
  players_.erase(it);
  statsDirty_ = true;
}

// Takes due seats earliest first and stops at the first one still ahead. `nowMs` must come from
// the same clock as the one given to Disconnect.
void RoomService::Expire(int64_t nowMs) {
  while (!expiries_.empty() && expiries_.begin()->first <= nowMs) {
    // Copied because the entry is erased before the seat is removed.
    KeptSeat seat = expiries_.begin()->second;
    expiries_.erase(expiries_.begin());
    engine::log::Info("room \"{}\": actor {} did not come back in time; it leaves",
                      engine::LogText(seat.room->name()), seat.actor);
    RemoveSeat(seat.scope, *seat.room, seat.actor);
  }
}

// Must run when a seat is taken back or removed early. A leftover entry would later throw out the
// returned player, or point at a destroyed room.
void RoomService::ForgetExpiry(const Room& room, int32_t actor) {
  std::erase_if(expiries_, [&](const auto& kv) {
    return kv.second.room == &room && kv.second.actor == actor;
  });
}

void RoomService::Handle(PeerId peer, const engine::net::Message& message) {
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  Player& p = it->second;
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        // A new message type that the service itself should answer must be added to this list;
        // otherwise it is passed to the room, or refused when the player has none.
        if constexpr (std::is_same_v<T, msg::JoinLobby> || std::is_same_v<T, msg::LeaveLobby> ||
                      std::is_same_v<T, msg::JoinRandom> || std::is_same_v<T, msg::CreateRoom> ||
                      std::is_same_v<T, msg::JoinRoom> || std::is_same_v<T, msg::LeaveRoom> ||
                      std::is_same_v<T, msg::RejoinRoom>) {
          On(peer, p, m);
        } else {
          OnRoomOperation(peer, p, message);
        }
      },
      message);
}

// The answer is sent in full right away, so the client does not depend on the next Flush; from
// then on inLobby makes Flush include it.
void RoomService::On(PeerId peer, Player& p, const msg::JoinLobby&) {
  p.inLobby = true;
  ServiceCounts counts = Counts();
  out_.Queue(peer, msg::LobbyStats{static_cast<int32_t>(counts.players),
                                   static_cast<int32_t>(counts.rooms)});
  out_.Queue(peer, msg::LobbyJoined{});
  SendList(peer, Encoded(ListOf(ScopeOf(p))));
}

void RoomService::On(PeerId, Player& p, const msg::LeaveLobby&) {
  p.inLobby = false;
}

// Picks the fullest matching room, and among equals the one created first. With rooms of 3 players
// (order 5), 3 players (order 2) and 1 player, the one with order 2 wins.
void RoomService::On(PeerId peer, Player& p, const msg::JoinRandom& m) {
  if (!MayEnter(peer, p, Operation::JoinRandom)) return;
  Room* best = nullptr;
  for (auto& [name, room] : RoomsOf(p)) {
    if (!room->open() || !room->visible() || room->IsFull() || !room->Matches(m.expected)) continue;
    bool better = !best || room->playerCount() > best->playerCount() ||
                  (room->playerCount() == best->playerCount() && room->order() < best->order());
    if (better) best = room.get();
  }
  // Another server wins only with strictly more players: against a local room of 3, a remote 3
  // stays local and a remote 4 redirects. With no local match the bar is 0, so a remote room needs
  // at least one player.
  const RemoteRoom* elsewhere =
      m.thisServerOnly ? nullptr : FullerElsewhere(p, m.expected, best ? best->playerCount() : 0);
  if (elsewhere) {
    Redirect(peer, Operation::JoinRandom, elsewhere->address, elsewhere->info.name);
    return;
  }
  if (best) return Seat(peer, p, *best, false);
  if (!m.createIfNone) {
    return Fail(peer, Operation::JoinRandom, ErrorCode::NoMatchFound,
                "no open room matches the expected properties");
  }
  // The operation stays JoinRandom so that a failure names the request the client made.
  Create(peer, p, m.roomName, m.options, Operation::JoinRandom);
}

void RoomService::On(PeerId peer, Player& p, const msg::CreateRoom& m) {
  if (!MayEnter(peer, p, Operation::CreateRoom)) return;
  Create(peer, p, m.name, m.options, Operation::CreateRoom);
}

void RoomService::On(PeerId peer, Player& p, const msg::JoinRoom& m) {
  if (!MayEnter(peer, p, Operation::JoinRoom)) return;
  RoomMap& rooms = RoomsOf(p);
  auto it = rooms.find(m.name);
  // The directory is asked only when the room is not here. Redirect returns false when no address
  // was found, and the request then ends as RoomNotFound.
  if (it == rooms.end() && directory_ &&
      Redirect(peer, Operation::JoinRoom, directory_->Locate(ScopeOf(p), m.name), m.name)) {
    return;
  }
  if (it == rooms.end()) {
    return Fail(peer, Operation::JoinRoom, ErrorCode::RoomNotFound,
                fmt::format("no room named \"{}\"", engine::net::QuotePeerText(m.name)));
  }
  Room& room = *it->second;
  // Visibility is not checked: a hidden room can still be joined by name.
  if (!room.open()) {
    return Fail(peer, Operation::JoinRoom, ErrorCode::RoomClosed,
                fmt::format("room \"{}\" is closed", engine::net::QuotePeerText(m.name)));
  }
  if (room.IsFull()) {
    return Fail(peer, Operation::JoinRoom, ErrorCode::RoomFull,
                fmt::format("room \"{}\" is full", engine::net::QuotePeerText(m.name)));
  }
  Seat(peer, p, room, false);
}

// Leaving on request gives the seat up at once, even with a reconnection window. In no room, it is
// only logged and the client gets no answer.
void RoomService::On(PeerId peer, Player& p, const msg::LeaveRoom&) {
  if (!p.room) {
    engine::log::Warn("peer {} ({}) asked to leave a room while in none", peer,
                      engine::LogText(p.info.nickname));
    return;
  }
  LeaveRoom(peer, p);
}

// Looks only at this server's rooms. Whether the room is open or full does not matter, since the
// player's seat is already counted.
void RoomService::On(PeerId peer, Player& p, const msg::RejoinRoom& m) {
  if (!MayEnter(peer, p, Operation::RejoinRoom)) return;
  auto it = RoomsOf(p).find(m.room);
  if (it == RoomsOf(p).end()) {
    return Fail(peer, Operation::RejoinRoom, ErrorCode::RoomNotFound,
                fmt::format("no room named \"{}\" to rejoin", engine::net::QuotePeerText(m.room)));
  }
  Room& room = *it->second;
  PeerId previous = 0;
  std::string why;
  switch (room.Rejoin(m, peer, out_, previous, why)) {
    case RejoinOutcome::Refused:
      return Fail(peer, Operation::RejoinRoom, ErrorCode::NotAllowed, why);
    case RejoinOutcome::Lost:
      // The expiry goes first because RemoveSeat may destroy the room it points at.
      ForgetExpiry(room, m.actor);
      Fail(peer, Operation::RejoinRoom, ErrorCode::NotAllowed, why);
      return RemoveSeat(ScopeOf(p), room, m.actor);
    case RejoinOutcome::Taken:
      break;
  }
  ForgetExpiry(room, m.actor);
  // Clearing the old player's room keeps its later Disconnect from deactivating or removing a seat
  // that now belongs to the new connection.
  if (auto old = players_.find(previous); previous != 0 && old != players_.end()) {
    // The seat's earlier connection is still open here but its client has moved on.
    old->second.room = nullptr;
    out_.Close(previous, engine::net::DisconnectCause::DisconnectByServerLogic,
               "a new connection took this player's seat back");
  }
  engine::log::Info("room \"{}\": actor {} took its seat back", engine::LogText(room.name()),
                    m.actor);
  // Seat is not used here, since Room::Add would give the player a new actor number.
  p.inLobby = false;
  p.room = &room;
  p.actor = m.actor;
  MarkLobby(p);
}

// A frame is counted as dropped when the player is in no room or the room refuses it; frames from
// unknown peers are ignored uncounted. The exchange limits the warning to one per connection.
void RoomService::Voice(PeerId peer, const msg::VoiceFrame& m, int64_t nowMs) {
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  Player& p = it->second;
  if (p.room && p.room->Voice(p.actor, m, nowMs, out_)) return;
  ++droppedVoiceFrames_;
  if (!p.room && !std::exchange(p.voiceOutsideLogged, true)) {
    engine::log::Warn(
        "peer {} ({}) sent voice outside a room; dropped (later frames are not logged)", peer,
        engine::LogText(p.info.nickname));
  }
}

void RoomService::OnRoomOperation(PeerId peer, Player& p, const engine::net::Message& message) {
  if (!p.room) {
    engine::log::Warn("peer {} ({}) sent {} outside a room; dropped", peer,
                      engine::LogText(p.info.nickname), engine::net::MessageName(message));
    out_.Queue(peer, msg::Refused{"not in a room"});
    ++refusedOperations_;
    return;
  }
  // The room's counter only gives a running total, so the difference is what this message added: 4
  // before and 5 after adds 1.
  uint64_t refusedBefore = p.room->refusals();
  if (p.room->Handle(p.actor, message, out_)) MarkLobby(p);
  refusedOperations_ += p.room->refusals() - refusedBefore;
}

// A player holds one seat at a time. On false the failure is already queued, so callers just
// return.
bool RoomService::MayEnter(PeerId peer, const Player& p, Operation op) {
  if (!p.room) return true;
  Fail(peer, op, ErrorCode::NotAllowed, "already in a room");
  return false;
}

// The name is claimed after the other checks, so that no failure can follow a successful claim and
// leave the name held without a room.
void RoomService::Create(PeerId peer, Player& p, std::string name,
                         const engine::net::RoomOptions& options, Operation op) {
  if (std::string fault = OptionsFault(name, options, limits_); !fault.empty()) {
    return Fail(peer, op, ErrorCode::InvalidRequest, fault);
  }
  // Counts rooms created over the whole connection; a room that empties does not give its place
  // back.
  if (p.roomsCreated >= limits_.roomsCreatedPerPeer) {
    return Fail(peer, op, ErrorCode::NotAllowed,
                fmt::format("this connection has created its limit of {} rooms; it may still join "
                            "rooms",
                            limits_.roomsCreatedPerPeer));
  }
  RoomMap& rooms = RoomsOf(p);
  // FreeName returns a name it has already claimed, so the claim in the other branch is not
  // repeated.
  if (name.empty()) {
    name = FreeName(p);
    if (name.empty()) {
      return Fail(peer, op, ErrorCode::RoomNameTaken,
                  "no free room name could be claimed; try again or name the room");
    }
  } else if (rooms.contains(name) || (directory_ && !directory_->Claim(ScopeOf(p), name))) {
    return Fail(
        peer, op, ErrorCode::RoomNameTaken,
        fmt::format("a room named \"{}\" already exists", engine::net::QuotePeerText(name)));
  }
  auto& room = rooms[name];
  // The rising order number is what breaks ties in JoinRandom. The room keeps a reference to
  // limits_, not a copy.
  room =
      std::make_unique<Room>(name, options, nextRoomOrder_++, limits_, firstActor_, playerTtlMs_);
  ++p.roomsCreated;
  ++roomCount_;
  statsDirty_ = true;
  // The creator is seated at once: rooms are erased only when a member's removal empties them, so
  // one never entered would stay.
  Seat(peer, p, *room, true);
}

std::string RoomService::FreeName(const Player& p) {
  // Another server may hold the next number; a few tries find one that is free.
  const RoomMap& rooms = RoomsOf(p);
  // The counter moves on even after a failed try, so the next call does not repeat it. If room-1
  // is taken here and room-2 elsewhere, the result is room-3; after 64 misses it is empty.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string name = fmt::format("room-{}", ++nextRoomName_);
    if (rooms.contains(name)) continue;
    if (!directory_ || directory_->Claim(ScopeOf(p), name)) return name;
  }
  return {};
}

// Returns whether a redirect was queued. The player's state here is unchanged; it is up to the
// client to connect to the other server.
bool RoomService::Redirect(PeerId peer, Operation op, const std::optional<std::string>& address,
                           const std::string& room) {
  if (!address) return false;
  engine::log::Info("peer {}: room \"{}\" is on {}; redirected there", peer,
                    engine::net::QuotePeerText(room), *address);
  out_.Queue(peer, msg::Redirect{op, *address, room});
  return true;
}

// The result points into the directory's own list, so use it before that list can change. It is
// null when no remote room has more than `players`.
const RemoteRoom* RoomService::FullerElsewhere(const Player& p, const PropertyTable& expected,
                                               size_t players) const {
  if (!directory_) return nullptr;
  const RemoteRoom* best = nullptr;
  for (const RemoteRoom& room : directory_->RoomsElsewhere(ScopeOf(p))) {
    const engine::net::RoomInfo& info = room.info;
    bool full =
        info.players >= (info.maxPlayers > 0 ? info.maxPlayers : engine::net::kMaxPlayersPerRoom);
    // Only listed properties are published, so an expected key that a remote room does not list
    // rules it out, though a local room is matched on its full properties.
    bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
      auto it = info.properties.find(kv.first);
      return it != info.properties.end() && it->second == kv.second;
    });
    if (!info.open || !info.visible || full || !matches) continue;
    if (static_cast<size_t>(info.players) <= players) continue;
    if (!best || info.players > best->info.players) best = &room;
  }
  return best;
}

// Callers must have checked that the room has a free seat. Clearing inLobby stops lobby updates
// while the player is in the room.
void RoomService::Seat(PeerId peer, Player& p, Room& room, bool created) {
  p.inLobby = false;
  p.room = &room;
  p.actor = room.Add(peer, p.info.nickname, created, out_);
  MarkLobby(p);
}

void RoomService::LeaveRoom(PeerId, Player& p) {
  if (!p.room) return;
  Room* room = p.room;
  int32_t actor = p.actor;
  // Cleared before RemoveSeat, which may destroy the room and would leave this pointer dangling.
  p.room = nullptr;
  p.actor = 0;
  RemoveSeat(ScopeOf(p), *room, actor);
}

// May destroy `room`, so callers must not use it afterwards. The scope is marked before the early
// return because the player count in the list changes even when the room lives on.
void RoomService::RemoveSeat(const std::string& scope, Room& room, int32_t actor) {
  room.Remove(actor, out_);
  dirtyLists_.insert(scope);
  if (!room.empty()) return;
  if (directory_) directory_->Release(scope, room.name());
  rooms_[scope].erase(room.name());
  --roomCount_;
  statsDirty_ = true;
}

// `why` goes to both the log and the client, and is moved only in the last step, after it has been
// logged.
void RoomService::Fail(PeerId peer, Operation op, ErrorCode code, std::string why) {
  engine::log::Info("peer {}: {}", peer, engine::LogText(why));
  ++refusals_[code];
  out_.Queue(peer, msg::OperationFailed{op, code, std::move(why)});
}

void RoomService::MarkLobby(const Player& p) {
  // This key must equal the one ScopeOf gives and the one Flush builds; region "eu" and version
  // "1.2" make "eu/1.2".
  dirtyLists_.insert(p.info.region + "/" + p.info.appVersion);
}

std::vector<msg::RoomList> RoomService::ListOf(const std::string& scope) const {
  std::vector<engine::net::RoomInfo> infos;
  if (auto rooms = rooms_.find(scope); rooms != rooms_.end()) {
    for (const auto& [name, room] : rooms->second) {
      if (room->visible()) infos.push_back(room->Info());
    }
  }
  if (directory_) {
    for (const RemoteRoom& room : directory_->RoomsElsewhere(scope)) infos.push_back(room.info);
  }
  // Open rooms come first, then fuller ones: closed with 8, open with 2 and open with 5 become
  // open 5, open 2, closed 8. Sorting before the cut below means closed and emptier rooms are the
  // ones left out.
  std::stable_sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) {
    if (a.open != b.open) return a.open;
    return a.players > b.players;
  });
  if (infos.size() > engine::net::kMaxListedRooms) infos.resize(engine::net::kMaxListedRooms);
  // Room for the list's own header beside the rest of the message.
  size_t budget =
      engine::net::kMaxDatagramBytes - engine::net::EncodeMessage(msg::RoomList{}).size() - 8;
  std::vector<msg::RoomList> parts;
  for (auto& run : engine::net::SplitBySize(
           infos, budget, [](const auto& info) { return engine::net::EncodedSize(info); })) {
    // Each part is first marked as having more after it, and the last is corrected below, so three
    // parts carry true, true, false. This relies on SplitBySize giving at least one run.
    parts.push_back({std::move(run), true});
  }
  parts.back().more = false;
  return parts;
}

void RoomService::SendList(PeerId peer, const std::vector<engine::net::Bytes>& parts) {
  for (const engine::net::Bytes& part : parts) {
    out_.Queue(peer, engine::net::Channel::Reliable, part);
  }
}

// However many changes came since the last call, each changed scope is built and encoded once, and
// its lobby players get the whole list, not the differences.
void RoomService::Flush() {
  if (dirtyLists_.empty() && !statsDirty_) return;
  ServiceCounts counts = Counts();
  engine::net::Bytes stats = engine::net::EncodeMessage(
      msg::LobbyStats{static_cast<int32_t>(counts.players), static_cast<int32_t>(counts.rooms)});
  std::map<std::string, std::vector<engine::net::Bytes>> lists;
  for (const std::string& scope : dirtyLists_) lists[scope] = Encoded(ListOf(scope));
  for (const auto& [peer, p] : players_) {
    if (!p.inLobby) continue;
    if (statsDirty_) out_.Queue(peer, engine::net::Channel::Reliable, stats);
    auto it = lists.find(p.info.region + "/" + p.info.appVersion);
    if (it != lists.end()) SendList(peer, it->second);
  }
  // Cleared even if nobody was in a lobby; JoinLobby builds a fresh list, so a later arrival
  // misses nothing.
  dirtyLists_.clear();
  statsDirty_ = false;
}

}  // namespace server
