/*
 * Runs one room: its seats, properties, networked objects, master role and late-joiner log. A
 * joiner gets a snapshot and then a replay of the log; after that Handle dispatches its requests
 * to the On overloads, which check them, change the state, tell the players concerned and say
 * whether the lobby's listing may have changed. Broadcasts leave through Deliver, which also
 * stores reliable messages for seats with a rejoin token, so that Rejoin can resend what a dropped
 * client missed. members_ stays sorted by actor number and logBytes_ stays the sum of the log's
 * entries; several methods count on both.
 */
#include "server/Room.h"

#include <sys/random.h>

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

// A table with the changes applied (nil removes a key).
PropertyTable Merged(const PropertyTable& table, const PropertyTable& changes) {
  // Works on a copy, so a caller can measure the result and drop it. {a: 1, b: 2} with {a: nil, c:
  // 3} gives {b: 2, c: 3}.
  PropertyTable merged = table;
  for (const auto& [key, value] : changes) {
    if (value.IsNil()) {
      merged.erase(key);
    } else {
      merged[key] = value;
    }
  }
  return merged;
}

// Bytes left for a list of players in `message` (whose list is empty) within one datagram,
// with room for the list's own header.
size_t ListBudget(const engine::net::Message& message) {
  constexpr size_t kListHeaderBytes = 8;
  return engine::net::kMaxDatagramBytes - engine::net::EncodeMessage(message).size() -
         kListHeaderBytes;
}

PropertyTable Listed(const PropertyTable& table, const std::vector<std::string>& lobbyKeys) {
  PropertyTable listed;
  for (const std::string& key : lobbyKeys) {
    auto it = table.find(key);
    if (it != table.end()) listed[key] = it->second;
  }
  return listed;
}

// 128 random bits from the kernel's generator, as hex; empty (with an error logged) when the
// kernel gives none, and then the player has no window.
std::string NewToken() {
  uint8_t bits[16];
  // With flags 0 the call waits until the generator is seeded; a short read counts as failure, so
  // a token is complete or empty.
  if (getrandom(bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    engine::log::Error("no random bytes for a rejoin token; the player leaves at a drop");
    return {};
  }
  std::string token;
  for (uint8_t b : bits) token += fmt::format("{:02x}", b);
  return token;
}

// Compares in time that does not depend on where the two differ.
bool SameToken(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace

std::string PropertiesFault(const PropertyTable& table, const std::vector<std::string>& lobbyKeys,
                            const Limits& limits) {
  if (table.size() > engine::net::kMaxProperties) {
    return fmt::format("{} keys, over the limit of {}", table.size(), engine::net::kMaxProperties);
  }
  if (size_t bytes = engine::net::EncodedSize(table); bytes > limits.propertyTableBytes) {
    return fmt::format("{} bytes, over the limit of {}", bytes, limits.propertyTableBytes);
  }
  // The lobby sees only this part, so it has its own smaller limit; a player's table comes with no
  // lobby keys and skips it.
  size_t listed = engine::net::EncodedSize(Listed(table, lobbyKeys));
  if (!lobbyKeys.empty() && listed > limits.listedPropertyBytes) {
    return fmt::format("{} bytes shown in the lobby, over the limit of {}", listed,
                       limits.listedPropertyBytes);
  }
  return {};
}

Room::Room(std::string name, const engine::net::RoomOptions& options, uint64_t order,
           const Limits& limits, int32_t firstActor, int64_t playerTtlMs)
    : name_(std::move(name)),
      maxPlayers_(options.maxPlayers),
      open_(options.open),
      visible_(options.visible),
      properties_(options.properties),
      lobbyKeys_(options.lobbyKeys),
      order_(order),
      nextActor_(firstActor),
      limits_(limits),
      playerTtlMs_(playerTtlMs) {
  std::erase_if(properties_, [](const auto& kv) { return kv.second.IsNil(); });
}

bool Room::IsFull() const {
  int32_t limit = maxPlayers_ > 0 ? std::min(maxPlayers_, engine::net::kMaxPlayersPerRoom)
                                  : engine::net::kMaxPlayersPerRoom;
  // An inactive seat counts as taken, since its player may return. nextActor_ is 0 when no actor
  // number is free, and then nobody can join whatever the head count.
  return static_cast<int32_t>(members_.size()) >= limit || nextActor_ == 0;
}

bool Room::Matches(const PropertyTable& expected) const {
  return std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
    auto it = properties_.find(kv.first);
    return it != properties_.end() && it->second == kv.second;
  });
}

engine::net::RoomInfo Room::Info() const {
  return {name_,    static_cast<int32_t>(members_.size()), maxPlayers_, open_,
          visible_, Listed(properties_, lobbyKeys_)};
}

// Call only when IsFull is false, since a nextActor_ of 0 is no valid seat. The joiner is seated
// first, so the snapshot lists it too.
int32_t Room::Add(PeerId peer, const std::string& nickname, bool created, Outbox& out) {
  Member joining;
  joining.actor = nextActor_;
  joining.peer = peer;
  joining.nickname = nickname;
  if (playerTtlMs_ > 0) joining.token = NewToken();
  if (members_.empty()) master_ = joining.actor;
  // Once numbers are reused a joiner may belong in the middle: 2 goes between 1 and 5.
  // LowestActive and Remove take the first match as the lowest.
  Member& member = *members_.insert(
      std::upper_bound(members_.begin(), members_.end(), joining.actor,
                       [](int32_t actor, const Member& m) { return actor < m.actor; }),
      std::move(joining));
  // Numbers grow by one until kMaxActor has been given; from then on the lowest free one is taken.
  // The joiner is already in members_, so its own number is not offered again.
  reusingActors_ = reusingActors_ || member.actor >= kMaxActor;
  nextActor_ = reusingActors_ ? LowestFreeActor() : member.actor + 1;

  // Goes first, because the messages below name players and views of the room it describes.
  SendSnapshot(member, created, out);
  if (!member.token.empty()) {
    Send(member, msg::RejoinTicket{member.token, static_cast<int32_t>(playerTtlMs_)}, out);
  }
  for (const Member& other : members_) {
    // The snapshot's player entries do not say who is away.
    if (!other.active) Send(member, msg::PlayerActivity{other.actor, false}, out);
  }
  for (const auto& [viewId, owner] : sceneOwners_) {
    Send(member, msg::OwnerChanged{viewId, owner}, out);
  }
  for (const LogEntry& entry : log_) {
    // The record comes from views_ and not from the log, so it carries the present owner: an
    // object actor 2 made and gave to 5 is replayed as 5's. at() finds it because DestroyView
    // removes a view and its log entries together.
    if (entry.instantiation) {
      Send(member, views_.at(entry.viewId).record, out);
    } else {
      Send(member, entry.call, out);
    }
  }
  Broadcast(msg::PlayerJoined{{member.actor, member.nickname, {}}}, out, member.actor);
  return member.actor;
}

// Keeps the seat with its properties and objects; only the connection goes. Deliver goes on
// storing reliable messages for it if it has a token. The seat is marked inactive before the
// master check, which looks at that mark.
void Room::Deactivate(int32_t actor, Outbox& out) {
  Member* m = Find(actor);
  if (!m || !m->active) return;
  m->active = false;
  m->peer = 0;
  Broadcast(msg::PlayerActivity{actor, false}, out, actor);
  PassMasterIfInactive(out);
}

// Takes a seat back on a new connection. `previous` receives the old peer when the seat was still
// active, as when a client returns before its drop is noticed, and 0 otherwise. The room changes
// only when the result is Taken.
RejoinOutcome Room::Rejoin(const msg::RejoinRoom& m, PeerId peer, Outbox& out, PeerId& previous,
                           std::string& why) {
  Member* seat = Find(m.actor);
  if (!seat || seat->token.empty() || !SameToken(seat->token, m.token)) {
    why = fmt::format("room \"{}\" has no seat of actor {} for that token",
                      engine::net::QuotePeerText(name_), m.actor);
    return RejoinOutcome::Refused;
  }
  const SeatLog& kept = seat->kept;
  // Modulo 2^32: 120 sent and 100 received leave 20 missed, and at least 20 must still be kept. A
  // client claiming 121 wraps to 4294967295 and fails the same test.
  uint32_t missed = kept.sent() - m.received;
  if (missed > kept.messages.size()) {
    why = fmt::format(
        "actor {} of room \"{}\" missed more than the {} bytes kept for it; it cannot take its "
        "seat back",
        m.actor, engine::net::QuotePeerText(name_), limits_.missedBytesPerPlayer);
    // An active seat stays with its present connection; only an inactive one is reported as lost.
    return seat->active ? RejoinOutcome::Refused : RejoinOutcome::Lost;
  }
  previous = seat->active ? seat->peer : 0;
  bool returning = !seat->active;
  seat->active = true;
  seat->peer = peer;
  // Queued straight to the peer, past Deliver, so it is neither stored nor counted; a stored copy
  // would shift the count that `received` is measured against.
  out.Queue(peer, msg::RoomRejoined{});
  // With 30 kept and 20 missed, starts at index 10: the first 10 arrived but were not yet
  // acknowledged. Resent messages are stored and counted already, so they bypass Deliver as well.
  for (size_t i = kept.messages.size() - missed; i < kept.messages.size(); ++i) {
    out.Queue(peer, Channel::Reliable, kept.messages[i]);
  }
  if (returning) Broadcast(msg::PlayerActivity{m.actor, true}, out, m.actor);
  // If the whole room was inactive, the role stayed with an absent master, and the first to return
  // takes it here.
  PassMasterIfInactive(out);
  return RejoinOutcome::Taken;
}

bool Room::IsActive(int32_t actor) const {
  return std::any_of(members_.begin(), members_.end(),
                     [&](const Member& m) { return m.actor == actor && m.active; });
}

int32_t Room::LowestActive() const {
  auto it =
      std::find_if(members_.begin(), members_.end(), [](const Member& m) { return m.active; });
  return it == members_.end() ? 0 : it->actor;
}

void Room::PassMasterIfInactive(Outbox& out) {
  int32_t next = LowestActive();
  if (IsActive(master_) || next == 0) return;
  master_ = next;
  Broadcast(msg::MasterChanged{master_}, out);
}

// The players' tables together may be far larger than a datagram, so the players go in as
// many messages as they need. RoomJoined takes the first players that fit beside the room's own
// header and properties, possibly none; each player alone fits a RoomPlayers (Limits.h).
void Room::SendSnapshot(Member& joiner, bool created, Outbox& out) {
  std::vector<engine::net::PlayerInfo> players;
  for (const Member& m : members_) players.push_back({m.actor, m.nickname, m.properties});
  msg::RoomJoined joined{created,
                         name_,
                         maxPlayers_,
                         open_,
                         visible_,
                         properties_,
                         {},
                         master_,
                         joiner.actor,
                         level_,
                         static_cast<int32_t>(players.size())};
  auto sizeOf = [](const engine::net::PlayerInfo& p) { return engine::net::EncodedSize(p); };
  size_t first = 0;
  // Fills the first message in member order and stops at the first player that does not fit: with
  // 1,000 bytes left and players of 400, 500 and 300, two go in and the third waits for a
  // RoomPlayers.
  for (size_t left = ListBudget(joined);
       first < players.size() && first < engine::net::kMaxListLength; ++first) {
    size_t size = sizeOf(players[first]);
    if (size > left) break;
    left -= size;
  }
  joined.players.assign(players.begin(), players.begin() + static_cast<long>(first));
  Send(joiner, joined, out);
  players.erase(players.begin(), players.begin() + static_cast<long>(first));
  for (auto& run : engine::net::SplitBySize(players, ListBudget(msg::RoomPlayers{}), sizeOf)) {
    if (!run.empty()) Send(joiner, msg::RoomPlayers{std::move(run)}, out);
  }
}

// The member goes first, so the steps below neither pick it as master nor send to it. Objects it
// owns go with it, whoever made them; objects it made and gave away stay, and keep its number from
// being reused.
void Room::Remove(int32_t actor, Outbox& out) {
  std::erase_if(members_, [&](const Member& m) { return m.actor == actor; });
  // Collected first, because DestroyView erases from views_ and would break the loop over it.
  std::vector<int32_t> owned;
  for (const auto& [viewId, view] : views_) {
    if (view.record.owner == actor) owned.push_back(viewId);
  }
  for (int32_t viewId : owned) DestroyView(viewId);
  EraseLog([&](const LogEntry& e) { return !e.instantiation && e.call.sender == actor; });
  std::erase_if(sceneOwners_, [&](const auto& kv) { return kv.second == actor; });
  streamOrder_.ForgetSender(actor);
  if (master_ == actor) {
    int32_t active = LowestActive();
    // The lowest active player, else the lowest seat, else 0 for an empty room. PlayerLeft below
    // carries the result, so no MasterChanged is sent.
    master_ = active != 0 || members_.empty() ? active : members_.front().actor;
  }
  if (nextActor_ == 0) nextActor_ = LowestFreeActor();
  Broadcast(msg::PlayerLeft{actor, master_}, out);
}

// True tells the caller that what the lobby lists for this room may have changed; unknown actors
// and refused requests give false.
bool Room::Handle(int32_t actor, const engine::net::Message& message, Outbox& out) {
  Member* who = Find(actor);
  if (!who) return false;
  return std::visit([&](const auto& m) { return On(*who, m, out); }, message);
}

// Catches message types without an overload of their own; a plain overload wins over the template
// for the types handled below.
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
  // The whole change is checked before any of it is kept, so it applies fully or not at all.
  PropertyTable merged = Merged(properties_, m.properties);
  if (std::string fault = PropertiesFault(merged, lobbyKeys_, limits_); !fault.empty()) {
    Refuse(who, out, "the room's properties would take " + fault + "; they stay as they were");
    return false;
  }
  properties_ = std::move(merged);
  Broadcast(msg::RoomPropertiesChanged{m.properties}, out);
  // Goes by key alone: writing a listed key with its old value also counts as a change.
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
  PropertyTable merged = Merged(self->properties, m.properties);
  if (std::string fault = PropertiesFault(merged, {}, limits_); !fault.empty()) {
    Refuse(who, out, "the player's properties would take " + fault + "; they stay as they were");
    return false;
  }
  self->properties = std::move(merged);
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
  // An inactive master could not act, and PassMasterIfInactive would not run until the next drop
  // or rejoin.
  if (!IsActive(m.actor)) {
    Refuse(who, out, fmt::format("actor {} is inactive; the role stays", m.actor));
    return false;
  }
  master_ = m.actor;
  Broadcast(msg::MasterChanged{master_}, out);
  return false;
}

bool Room::On(const Member& who, const msg::Instantiate& m, Outbox& out) {
  // Each player picks ids from its own range, so two clients creating objects at the same moment
  // cannot choose the same one.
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
  size_t bytes = engine::net::EncodeMessage(record).size();
  if (std::string fault = ReplayFault(bytes); !fault.empty()) {
    Refuse(who, out, fmt::format("instantiation of view {} not made: {}", m.viewId, fault));
    return false;
  }
  views_[m.viewId] = View{record};
  log_.push_back({m.viewId, true, {}, bytes});
  logBytes_ += bytes;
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
  // Control does not change here: it moves only when the present controller sends a
  // TransferOwnership.
  SendTo(Controller(m.viewId), msg::OwnershipRequested{m.viewId, who.actor}, out);
  return false;
}

bool Room::On(const Member& who, const msg::TransferOwnership& m, Outbox& out) {
  if (!ViewExists(m.viewId)) {
    Refuse(who, out, fmt::format("no view {} in the room", m.viewId));
    return false;
  }
  if (Controller(m.viewId) != who.actor) {
    Refuse(who, out, fmt::format("view {} is not controlled by this player", m.viewId));
    return false;
  }
  // Actor 0 hands a scene view back to the master by dropping its entry, which is Controller's
  // default. A player's object needs a seated owner, though that seat may be inactive.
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
    Refuse(who, out,
           fmt::format("remote call \"{}\" on unknown view {}",
                       engine::net::QuotePeerText(m.method), m.viewId));
    return false;
  }
  msg::RpcEvent call{m.viewId, m.method, m.args, who.actor};
  if (IsBuffered(m.target)) {
    size_t bytes = engine::net::EncodeMessage(call).size();
    // A call that cannot be kept is not sent either; otherwise the players present would see an
    // effect that later joiners miss.
    if (std::string fault = BufferFault(who, bytes); !fault.empty()) {
      Refuse(who, out,
             fmt::format("buffered call \"{}\" on view {} not made: {}",
                         engine::net::QuotePeerText(m.method), m.viewId, fault));
      return false;
    }
    log_.push_back({m.viewId, false, call, bytes});
    logBytes_ += bytes;
  }
  // All and Others look alike here, as the sender is left out of both; the ViaServer targets send
  // the call back to it too, in the order the server handled it.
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
    // One or two updates are honestly in flight after a change of control: no reply, and one
    // log line per view and player.
    Member* self = Find(who.actor);
    // The size test comes before the insert, so at the cap the set stops growing and further views
    // are dropped without a line.
    bool first = self->refusedStreams.size() < kMaxRefusedStreamsLogged &&
                 self->refusedStreams.insert(m.viewId).second;
    if (first) {
      engine::log::Warn(
          "room \"{}\": dropped a state stream for view {} from a player who does not control "
          "it, actor {} ({}); later ones for that view are dropped without a line",
          engine::LogText(name_), m.viewId, who.actor, engine::LogText(who.nickname));
    }
    return false;
  }
  if (!streamOrder_.Accept(m.viewId, who.actor, m.sequence)) return false;  // late or repeated
  Broadcast(msg::StreamEvent{m.viewId, m.sequence, m.values, who.actor}, out, who.actor,
            Channel::Unreliable);
  return false;
}

bool Room::Voice(int32_t actor, const msg::VoiceFrame& m, int64_t nowMs, Outbox& out) {
  Member* who = Find(actor);
  if (!who) return false;
  if (!who->voice) who->voice.emplace(limits_.voiceBytesPerSecond, limits_.voiceBurstBytes, nowMs);
  // A 40-byte frame costs 60: a full default burst of 2,000 passes 33 at once, and 4,000 a second
  // sustains about 66.
  if (!who->voice->TryTake(static_cast<int64_t>(m.frame.size() + kVoiceFrameCost), nowMs)) {
    if (!std::exchange(who->voiceDropLogged, true)) {
      engine::log::Warn(
          "room \"{}\": actor {} ({}) sends voice above {} bytes a second; frames over it are "
          "dropped (later drops are not logged)",
          engine::LogText(name_), who->actor, engine::LogText(who->nickname),
          limits_.voiceBytesPerSecond);
    }
    return false;
  }
  Broadcast(msg::VoiceEvent{who->actor, m.sequence, m.frame}, out, who->actor, Channel::Voice);
  return true;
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
  EraseLog([](const LogEntry& e) { return IsSceneView(e.viewId); });
  // Without this, numbers remembered from the old level could make new streams look late. Objects
  // of players outlive the change, with their log entries.
  streamOrder_.ForgetViews(IsSceneView);
  sceneOwners_.clear();
  Broadcast(msg::LevelLoad{level_}, out, who.actor);
  return false;
}

bool Room::On(const Member& who, const msg::RoomAck& m, Outbox& out) {
  SeatLog& kept = Find(who.actor)->kept;
  // Messages sent after the acknowledged ones; modulo 2^32, a "negative" count is one of more
  // messages than were sent. An acknowledgement of some that were already given up is fine.
  uint32_t unacknowledged = kept.sent() - m.received;
  // 98 acknowledged of 100 leaves 2, and all but the newest 2 are dropped; 101 of 100 wraps to
  // 4294967295 and is refused.
  if (unacknowledged > UINT32_MAX / 2) {
    Refuse(who, out,
           fmt::format("an acknowledgement of {} room messages where {} were sent", m.received,
                       kept.sent()));
    return false;
  }
  while (kept.messages.size() > unacknowledged) kept.DropOldest();
  return false;
}

// The pointer lasts only until a member is added or removed.
Member* Room::Find(int32_t actor) {
  auto it = std::find_if(members_.begin(), members_.end(),
                         [&](const Member& m) { return m.actor == actor; });
  return it == members_.end() ? nullptr : &*it;
}

int32_t Room::LowestFreeActor() const {
  for (int32_t actor = 1; actor <= kMaxActor; ++actor) {
    // A number is also taken while objects with ids in its range live on, else a newcomer's ids
    // could clash with them. If each actor had 1,000 ids, a first id above 2,000 of 2,003 blocks
    // actor 2, while 3,001 leaves it free.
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
    // No entry means the master, so control of these views follows the role without a message per
    // view.
    return it == sceneOwners_.end() ? master_ : it->second;
  }
  auto it = views_.find(viewId);
  return it == views_.end() ? 0 : it->second.record.owner;
}

void Room::Refuse(const Member& who, Outbox& out, const std::string& why) {
  engine::log::Warn("room \"{}\": refused a request of actor {} ({}): {}", engine::LogText(name_),
                    who.actor, engine::LogText(who.nickname), engine::LogText(why));
  ++refusals_;
  SendTo(who.actor, msg::Refused{why}, out);
}

void Room::Broadcast(const engine::net::Message& message, Outbox& out, int32_t except,
                     Channel channel) {
  engine::net::Bytes encoded = engine::net::EncodeMessage(message);
  // Goes over inactive members too, since Deliver stores the message for their return.
  for (Member& m : members_) {
    if (m.actor != except) Deliver(m, channel, encoded, out);
  }
}

void Room::SendTo(int32_t actor, const engine::net::Message& message, Outbox& out) {
  if (Member* m = Find(actor)) Send(*m, message, out);
}

void Room::Send(Member& m, const engine::net::Message& message, Outbox& out) {
  Deliver(m, Channel::Reliable, engine::net::EncodeMessage(message), out);
}

void Room::Deliver(Member& m, Channel channel, const engine::net::Bytes& encoded, Outbox& out) {
  // Stored for active players as well: when a connection drops, its last messages may be lost
  // though they were queued, and only an acknowledgement proves arrival.
  if (channel == Channel::Reliable && !m.token.empty()) {
    SeatLog& kept = m.kept;
    kept.messages.push_back(encoded);
    kept.bytes += encoded.size();
    // The oldest go first; a rejoin that needs them is then refused.
    while (kept.bytes > limits_.missedBytesPerPlayer) kept.DropOldest();
  }
  if (m.active) out.Queue(m.peer, channel, encoded);
}

// The three stores must agree: an instantiation left in the log would make at() throw in the next
// Add.
void Room::DestroyView(int32_t viewId) {
  views_.erase(viewId);
  streamOrder_.ForgetView(viewId);
  EraseLog([&](const LogEntry& e) { return e.viewId == viewId; });
}

std::string Room::BufferFault(const Member& who, size_t bytes) const {
  size_t calls = 0;
  size_t mine = 0;
  for (const LogEntry& e : log_) {
    // Instantiations do not count as calls; they are bound only by the byte limit that ReplayFault
    // checks.
    if (e.instantiation) continue;
    ++calls;
    if (e.call.sender == who.actor) ++mine;
  }
  if (calls >= limits_.bufferedCallsPerRoom) {
    return fmt::format("the room keeps its limit of {} buffered calls",
                       limits_.bufferedCallsPerRoom);
  }
  if (mine >= limits_.bufferedCallsPerPlayer) {
    return fmt::format("the player has its limit of {} buffered calls in the room",
                       limits_.bufferedCallsPerPlayer);
  }
  return ReplayFault(bytes);
}

std::string Room::ReplayFault(size_t bytes) const {
  // A total equal to the limit still fits: with 1,048,000 of 1,048,576 bytes kept, 576 more pass
  // and 577 do not.
  if (logBytes_ + bytes <= limits_.replayBytesPerRoom) return {};
  return fmt::format("the room keeps {} of its {} bytes for late joiners, and this takes {}",
                     logBytes_, limits_.replayBytesPerRoom, bytes);
}

template <class P>
void Room::EraseLog(P pred) {
  // erase_if asks the predicate once per entry, so taking the bytes off inside it keeps logBytes_
  // equal to the sum of what remains.
  std::erase_if(log_, [&](const LogEntry& e) {
    if (!pred(e)) return false;
    logBytes_ -= e.bytes;
    return true;
  });
}

}  // namespace server
