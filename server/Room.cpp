#include "server/Room.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"

namespace server {

using engine::Value;
using engine::net::Channel;
using engine::net::kMaxActor;
using engine::net::kViewsPerActor;
using engine::net::RpcTarget;

namespace {

bool IsSceneView(int32_t viewId) {
  return viewId > 0 && viewId < kViewsPerActor;
}

bool IsBuffered(RpcTarget target) {
  return target == RpcTarget::AllBuffered || target == RpcTarget::OthersBuffered ||
         target == RpcTarget::AllBufferedViaServer;
}

// Applies changes to a table (nil removes a key); false when the result would be too large.
bool Merge(PropertyTable& table, const PropertyTable& changes) {
  PropertyTable merged = table;
  for (const auto& [key, value] : changes) {
    if (value.IsNil()) {
      merged.erase(key);
    } else {
      merged[key] = value;
    }
  }
  if (merged.size() > engine::net::kMaxProperties) return false;
  table = std::move(merged);
  return true;
}

}  // namespace

Room::Room(std::string name, const engine::net::RoomOptions& options, uint64_t order,
           int32_t firstActor)
    : name_(std::move(name)),
      maxPlayers_(options.maxPlayers),
      open_(options.open),
      visible_(options.visible),
      properties_(options.properties),
      lobbyKeys_(options.lobbyKeys),
      order_(order),
      nextActor_(firstActor) {
  std::erase_if(properties_, [](const auto& kv) { return kv.second.IsNil(); });
}

bool Room::IsFull() const {
  int32_t limit = maxPlayers_ > 0 ? std::min(maxPlayers_, engine::net::kMaxPlayersPerRoom)
                                  : engine::net::kMaxPlayersPerRoom;
  return static_cast<int32_t>(members_.size()) >= limit || nextActor_ == 0;
}

bool Room::Matches(const PropertyTable& expected) const {
  return std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
    auto it = properties_.find(kv.first);
    return it != properties_.end() && it->second == kv.second;
  });
}

engine::net::RoomInfo Room::Info() const {
  engine::net::RoomInfo info{
      name_, static_cast<int32_t>(members_.size()), maxPlayers_, open_, visible_, {}};
  for (const std::string& key : lobbyKeys_) {
    auto it = properties_.find(key);
    if (it != properties_.end()) info.properties[key] = it->second;
  }
  return info;
}

int32_t Room::Add(PeerId peer, const std::string& nickname, bool created, Outbox& out) {
  Member member{nextActor_, peer, nickname, {}};
  if (members_.empty()) master_ = member.actor;
  members_.insert(std::upper_bound(members_.begin(), members_.end(), member.actor,
                                   [](int32_t actor, const Member& m) { return actor < m.actor; }),
                  member);
  reusingActors_ = reusingActors_ || member.actor >= kMaxActor;
  nextActor_ = reusingActors_ ? LowestFreeActor() : member.actor + 1;

  msg::RoomJoined joined{created,     name_, maxPlayers_, open_,        visible_,
                         properties_, {},    master_,     member.actor, level_};
  for (const Member& m : members_) joined.players.push_back({m.actor, m.nickname, m.properties});
  out.Queue(peer, joined);
  for (const auto& [viewId, owner] : sceneOwners_)
    out.Queue(peer, msg::OwnerChanged{viewId, owner});
  for (const LogEntry& entry : log_) {
    if (entry.instantiation) {
      out.Queue(peer, views_.at(entry.viewId).record);
    } else {
      out.Queue(peer, entry.call);
    }
  }
  Broadcast(msg::PlayerJoined{{member.actor, member.nickname, {}}}, out, member.actor);
  return member.actor;
}

void Room::Remove(int32_t actor, Outbox& out) {
  std::erase_if(members_, [&](const Member& m) { return m.actor == actor; });
  std::vector<int32_t> owned;
  for (const auto& [viewId, view] : views_) {
    if (view.record.owner == actor) owned.push_back(viewId);
  }
  for (int32_t viewId : owned) DestroyView(viewId);
  std::erase_if(log_,
                [&](const LogEntry& e) { return !e.instantiation && e.call.sender == actor; });
  std::erase_if(sceneOwners_, [&](const auto& kv) { return kv.second == actor; });
  if (master_ == actor) master_ = members_.empty() ? 0 : members_.front().actor;
  if (nextActor_ == 0) nextActor_ = LowestFreeActor();
  Broadcast(msg::PlayerLeft{actor, master_}, out);
}

bool Room::Handle(int32_t actor, const engine::net::Message& message, Outbox& out) {
  Member* who = Find(actor);
  if (!who) return false;
  return std::visit([&](const auto& m) { return On(*who, m, out); }, message);
}

template <class T>
bool Room::On(const Member& who, const T&, Outbox& out) {
  Refuse(who, out, "that request is not a room operation");
  return false;
}

bool Room::On(const Member& who, const msg::SetRoomProperties& m, Outbox& out) {
  if (who.actor != master_) {
    Refuse(who, out, "only the master client writes room properties");
    return false;
  }
  if (!Merge(properties_, m.properties)) {
    Refuse(who, out, "the room's property table would exceed its limit");
    return false;
  }
  Broadcast(msg::RoomPropertiesChanged{m.properties}, out);
  return std::any_of(m.properties.begin(), m.properties.end(), [&](const auto& kv) {
    return std::find(lobbyKeys_.begin(), lobbyKeys_.end(), kv.first) != lobbyKeys_.end();
  });
}

bool Room::On(const Member& who, const msg::SetRoomFlag& m, Outbox& out) {
  if (who.actor != master_) {
    Refuse(who, out, "only the master client opens, closes, shows or hides the room");
    return false;
  }
  (m.flag == engine::net::RoomFlag::Open ? open_ : visible_) = m.value;
  Broadcast(m.flag == engine::net::RoomFlag::Open ? msg::RoomFlagChanged{m.flag, open_}
                                                  : msg::RoomFlagChanged{m.flag, visible_},
            out);
  return true;
}

bool Room::On(const Member& who, const msg::SetPlayerProperties& m, Outbox& out) {
  if (m.actor != who.actor) {
    Refuse(who, out,
           fmt::format("a player writes only its own properties, not actor {}'s", m.actor));
    return false;
  }
  Member* self = Find(who.actor);
  if (!Merge(self->properties, m.properties)) {
    Refuse(who, out, "the player's property table would exceed its limit");
    return false;
  }
  Broadcast(msg::PlayerPropertiesChanged{who.actor, m.properties}, out);
  return false;
}

bool Room::On(const Member& who, const msg::SetMasterClient& m, Outbox& out) {
  if (who.actor != master_) {
    Refuse(who, out, "only the master client hands the role on");
    return false;
  }
  if (!Find(m.actor)) {
    Refuse(who, out, fmt::format("actor {} is not in the room", m.actor));
    return false;
  }
  master_ = m.actor;
  Broadcast(msg::MasterChanged{master_}, out);
  return false;
}

bool Room::On(const Member& who, const msg::Instantiate& m, Outbox& out) {
  if (!engine::net::IsViewIdOf(who.actor, m.viewId) || views_.contains(m.viewId)) {
    Refuse(who, out, fmt::format("view id {} is not a free id of this player", m.viewId));
    return false;
  }
  if (m.templateName.empty() || m.templateName.size() > engine::net::kMaxNameLength ||
      m.group < 0 || m.group > 255) {
    Refuse(who, out, "an instantiation needs a template name and an interest group 0..255");
    return false;
  }
  msg::Instantiated record{m.viewId,   who.actor,  who.actor, m.templateName,
                           m.position, m.rotation, m.group,   m.data};
  views_[m.viewId] = View{record};
  log_.push_back({m.viewId, true, {}});
  Broadcast(record, out, who.actor);
  return false;
}

bool Room::On(const Member& who, const msg::Destroy& m, Outbox& out) {
  auto it = views_.find(m.viewId);
  if (it == views_.end() || it->second.record.owner != who.actor) {
    Refuse(who, out, fmt::format("view {} is not an object this player owns", m.viewId));
    return false;
  }
  DestroyView(m.viewId);
  Broadcast(msg::Destroyed{m.viewId}, out, who.actor);
  return false;
}

bool Room::On(const Member& who, const msg::RequestOwnership& m, Outbox& out) {
  if (!ViewExists(m.viewId)) {
    Refuse(who, out, fmt::format("no view {} in the room", m.viewId));
    return false;
  }
  SendTo(Controller(m.viewId), msg::OwnershipRequested{m.viewId, who.actor}, out);
  return false;
}

bool Room::On(const Member& who, const msg::TransferOwnership& m, Outbox& out) {
  // An unreliable update may overtake the reliable instantiation of its view: drop it quietly.
  if (!ViewExists(m.viewId)) return false;
  if (Controller(m.viewId) != who.actor) {
    Refuse(who, out, fmt::format("view {} is not controlled by this player", m.viewId));
    return false;
  }
  bool toScene = m.actor == 0 && IsSceneView(m.viewId);
  if (!toScene && !Find(m.actor)) {
    Refuse(who, out, fmt::format("actor {} is not in the room", m.actor));
    return false;
  }
  if (IsSceneView(m.viewId)) {
    if (toScene) {
      sceneOwners_.erase(m.viewId);
    } else {
      sceneOwners_[m.viewId] = m.actor;
    }
  } else {
    views_.at(m.viewId).record.owner = m.actor;
  }
  Broadcast(msg::OwnerChanged{m.viewId, m.actor}, out);
  return false;
}

bool Room::On(const Member& who, const msg::Rpc& m, Outbox& out) {
  if (!ViewExists(m.viewId) || m.method.empty() || m.method.size() > engine::net::kMaxNameLength) {
    Refuse(who, out, fmt::format("remote call \"{}\" on unknown view {}", m.method, m.viewId));
    return false;
  }
  msg::RpcEvent call{m.viewId, m.method, m.args, who.actor};
  if (IsBuffered(m.target)) log_.push_back({m.viewId, false, call});
  switch (m.target) {
    case RpcTarget::All:
    case RpcTarget::AllBuffered:
    case RpcTarget::Others:
    case RpcTarget::OthersBuffered:
      Broadcast(call, out, who.actor);
      break;
    case RpcTarget::MasterClient:
      SendTo(master_, call, out);
      break;
    case RpcTarget::AllViaServer:
    case RpcTarget::AllBufferedViaServer:
      Broadcast(call, out);
      break;
  }
  return false;
}

bool Room::On(const Member& who, const msg::Stream& m, Outbox& out) {
  // An unreliable update may overtake the reliable instantiation of its view: drop it quietly.
  if (!ViewExists(m.viewId)) return false;
  if (Controller(m.viewId) != who.actor) {
    Refuse(who, out,
           fmt::format("state stream for view {} from a player who does not control it", m.viewId));
    return false;
  }
  auto [it, first] = streamSequence_.try_emplace(m.viewId, m.sequence);
  if (!first) {
    if (static_cast<int32_t>(m.sequence - it->second) <= 0) return false;  // late or repeated
    it->second = m.sequence;
  }
  Broadcast(msg::StreamEvent{m.viewId, m.sequence, m.values, who.actor}, out, who.actor,
            Channel::Unreliable);
  return false;
}

bool Room::On(const Member& who, const msg::LoadLevel& m, Outbox& out) {
  if (who.actor != master_) {
    Refuse(who, out, "only the master client loads a level for the room");
    return false;
  }
  if (m.buildIndex < 0) {
    Refuse(who, out, fmt::format("build index {} is not a level", m.buildIndex));
    return false;
  }
  level_ = m.buildIndex;
  // The scene's own views start afresh with the new level.
  std::erase_if(log_, [](const LogEntry& e) { return IsSceneView(e.viewId); });
  std::erase_if(streamSequence_, [](const auto& kv) { return IsSceneView(kv.first); });
  sceneOwners_.clear();
  Broadcast(msg::LevelLoad{level_}, out, who.actor);
  return false;
}

Member* Room::Find(int32_t actor) {
  auto it = std::find_if(members_.begin(), members_.end(),
                         [&](const Member& m) { return m.actor == actor; });
  return it == members_.end() ? nullptr : &*it;
}

int32_t Room::LowestFreeActor() const {
  for (int32_t actor = 1; actor <= kMaxActor; ++actor) {
    auto view = views_.upper_bound(actor * kViewsPerActor);
    bool viewsInRange = view != views_.end() && engine::net::IsViewIdOf(actor, view->first);
    bool seated = std::any_of(members_.begin(), members_.end(),
                              [&](const Member& m) { return m.actor == actor; });
    if (!seated && !viewsInRange) return actor;
  }
  return 0;
}

bool Room::ViewExists(int32_t viewId) const {
  return IsSceneView(viewId) || views_.contains(viewId);
}

int32_t Room::Controller(int32_t viewId) const {
  if (IsSceneView(viewId)) {
    auto it = sceneOwners_.find(viewId);
    return it == sceneOwners_.end() ? master_ : it->second;
  }
  auto it = views_.find(viewId);
  return it == views_.end() ? 0 : it->second.record.owner;
}

void Room::Refuse(const Member& who, Outbox& out, const std::string& why) {
  engine::log::Warn("room \"{}\": refused a request of actor {} ({}): {}", engine::LogText(name_),
                    who.actor, engine::LogText(who.nickname), engine::LogText(why));
  out.Queue(who.peer, msg::Refused{why});
}

void Room::Broadcast(const engine::net::Message& message, Outbox& out, int32_t except,
                     Channel channel) {
  engine::net::Bytes encoded = engine::net::EncodeMessage(message);
  for (const Member& m : members_) {
    if (m.actor != except) out.Queue(m.peer, channel, encoded);
  }
}

void Room::SendTo(int32_t actor, const engine::net::Message& message, Outbox& out) {
  if (const Member* m = Find(actor)) out.Queue(m->peer, message);
}

void Room::DestroyView(int32_t viewId) {
  views_.erase(viewId);
  streamSequence_.erase(viewId);
  std::erase_if(log_, [&](const LogEntry& e) { return e.viewId == viewId; });
}

}  // namespace server
