/*
 * Keeps one client's session with the room server as a state machine, together with a local copy
 * of the room it is in. Public calls check the state and queue a request; BeginFrame polls the
 * link and feeds each message through Dispatch and Handle to an On overload, which updates the
 * copy and then notifies the targets. NetworkSend serializes views, acknowledges and flushes on
 * its own ticks, and also drives the attempts to rejoin after a drop. Callbacks may call back into
 * the client, so state is set before Notify and checked again after it where more work follows.
 */
#include "engine/net/RoomClient.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/net/Limits.h"
#include "engine/net/NetworkObjects.h"

namespace engine::net {

namespace {

// Applies a change set in place: a nil value removes its key, and keys that the changes do not
// name stay as they are.
void Merge(PropertyTable& table, const PropertyTable& changes) {
  for (const auto& [key, value] : changes) {
    if (value.IsNil()) {
      table.erase(key);
    } else {
      table[key] = value;
    }
  }
}

// Ids below kViewsPerActor belong to the scene. Player-made views start above that, since
// Instantiate adds to localActor_ * kViewsPerActor.
bool IsSceneView(int32_t viewId) {
  return viewId > 0 && viewId < kViewsPerActor;
}

// Gives the first grid point strictly after now. At 20 per second the interval is 50 ms, so 1234
// gives (24 + 1) * 50 = 1250, and 1250 itself gives 1300. A rate of 0 would divide by zero; the
// two rate setters clamp to 1..1000 for that reason.
int64_t NextTick(int64_t now, int perSecond) {
  int64_t interval = std::max<int64_t>(1, 1000 / perSecond);
  return (now / interval + 1) * interval;
}

// The words complete the sentence that Require logs: "needs the client connected, but it is in a
// room".
const char* StateName(ClientState s) {
  switch (s) {
    case ClientState::Disconnected:
      return "disconnected";
    case ClientState::Connecting:
      return "connecting";
    case ClientState::Connected:
      return "connected";
    case ClientState::Joining:
      return "joining a room";
    case ClientState::InRoom:
      return "in a room";
    case ClientState::Rejoining:
      return "rejoining its room";
  }
  return "?";
}

}  // namespace

RoomClient::RoomClient(std::unique_ptr<ClientTransport> transport) : link_(std::move(transport)) {}

RoomClient::~RoomClient() = default;

// The first use installs a client on the default regions when there is none. A caller with a
// transport of its own must therefore call Install before anything calls Of, or Install throws.
RoomClient& RoomClient::Of(Context& context) {
  if (auto* client = context.Find<RoomClient>()) return *client;
  return Install(context, std::make_unique<EnetClientTransport>(RegionSettings::Defaults()));
}

// The client goes in first because NetworkObjects is built with a reference to it.
RoomClient& RoomClient::Install(Context& context, std::unique_ptr<ClientTransport> transport) {
  if (context.Find<RoomClient>()) {
    throw std::logic_error("client '" + context.name() + "' has a room client already");
  }
  RoomClient& client = context.Install<RoomClient>(std::move(transport));
  context.Install<NetworkObjects>(context, client);
  return client;
}

// True means only that the attempt has begun; OnConnectedToMaster comes later, from the server's
// Welcome. When the link cannot even open, the targets get OnDisconnected before this returns
// false. The settings are kept because a rejoin opens the link with them again.
bool RoomClient::Connect(const ConnectSettings& settings) {
  if (state_ != ClientState::Disconnected) {
    log::Warn("room client: Connect while {}", StateName(state_));
    return false;
  }
  settings_ = settings;
  // Forgets the server an earlier redirect led to, so that a later rejoin does not dial it.
  server_.reset();
  if (std::optional<DisconnectCause> failed = link_.Open(settings.region, HelloOf(settings))) {
    Notify([&](RoomCallbacks& t) { t.OnDisconnected(*failed); });
    return false;
  }
  state_ = ClientState::Connecting;
  return true;
}

msg::Hello RoomClient::HelloOf(const ConnectSettings& settings) const {
  return {kProtocolVersion, settings.appVersion, settings.nickname, settings.region};
}

// Close must run before Lost: it looks at the room state and the rejoin token, and Lost wipes
// both.
void RoomClient::Disconnect() {
  if (state_ == ClientState::Disconnected) return;
  Close();
  Lost(DisconnectCause::DisconnectByClientLogic);
}

void RoomClient::Quit() {
  if (state_ == ClientState::Disconnected) return;
  Close();
  Lost(DisconnectCause::ApplicationQuit);
}

void RoomClient::Close() {
  // With a window the server would keep a seat that a closed connection leaves; this one leaves.
  if (InRoom() && !rejoinToken_.empty()) {
    Queue(msg::LeaveRoom{});
    // Queued messages otherwise wait for NetworkSend, which would come after the link is closed.
    link_.Send();
  }
  link_.Close();
}

bool RoomClient::JoinLobby() {
  return Require(ClientState::Connected, "JoinLobby") && Queue(msg::JoinLobby{});
}

// Takes effect at once without an answer from the server. With inLobby_ already false, a room list
// still on its way is ignored.
bool RoomClient::LeaveLobby() {
  if (!inLobby_) return false;
  inLobby_ = false;
  Queue(msg::LeaveLobby{});
  Notify([](RoomCallbacks& t) { t.OnLeftLobby(); });
  return true;
}

bool RoomClient::JoinRandomOrCreate(const PropertyTable& expected, const RoomOptions& options,
                                    const std::string& roomName) {
  return Require(ClientState::Connected, "JoinRandomOrCreate") &&
         StartJoin(msg::JoinRandom{expected, true, roomName, options});
}

bool RoomClient::JoinRandom(const PropertyTable& expected) {
  return Require(ClientState::Connected, "JoinRandom") &&
         StartJoin(msg::JoinRandom{expected, false, "", {}});
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  return Require(ClientState::Connected, "CreateRoom") && StartJoin(msg::CreateRoom{name, options});
}

bool RoomClient::JoinRoom(const std::string& name) {
  return Require(ClientState::Connected, "JoinRoom") && StartJoin(msg::JoinRoom{name});
}

// The state moves only once the request is queued, so a refused request leaves the client
// Connected and free to try again. The request is kept because a random join may have to be
// repeated after a redirect, and each join starts with a fresh count of redirects.
bool RoomClient::StartJoin(const Message& request) {
  if (!Queue(request)) return false;
  joinRequest_ = request;
  redirects_ = 0;
  state_ = ClientState::Joining;
  return true;
}

// Leaves locally without waiting for the server; room messages that still arrive are dropped by
// the InRoom checks in the handlers.
bool RoomClient::LeaveRoom() {
  if (!Require(ClientState::InRoom, "LeaveRoom")) return false;
  Queue(msg::LeaveRoom{});
  ClearRoom();
  state_ = ClientState::Connected;
  Notify([](RoomCallbacks& t) { t.OnLeftRoom(); });
  // An OnLeftRoom callback may have started a new join or disconnected, and then this news would
  // be out of date.
  if (state_ == ClientState::Connected) Notify([](RoomCallbacks& t) { t.OnConnectedToMaster(); });
  return true;
}

// The pointer leads into the players_ vector and goes bad when a player is added or removed.
// Handlers therefore copy the player before they notify.
const Player* RoomClient::GetPlayer(int32_t actor) const {
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const Player& p) { return p.actor == actor; });
  return it == players_.end() ? nullptr : &*it;
}

bool RoomClient::SetRoomOpen(bool open) {
  return RequireMaster("SetRoomOpen") && Queue(msg::SetRoomFlag{RoomFlag::Open, open});
}

bool RoomClient::SetRoomVisible(bool visible) {
  return RequireMaster("SetRoomVisible") && Queue(msg::SetRoomFlag{RoomFlag::Visible, visible});
}

// The local table does not change here. It changes when the server's RoomPropertiesChanged
// arrives, and OnRoomPropertiesUpdate follows then. The room flags and the master client work the
// same way.
bool RoomClient::SetRoomProperties(const PropertyTable& changes) {
  return Require(ClientState::InRoom, "SetRoomProperties") &&
         Queue(msg::SetRoomProperties{changes});
}

bool RoomClient::SetMasterClient(int32_t actor) {
  return RequireMaster("SetMasterClient") && Queue(msg::SetMasterClient{actor});
}

bool RoomClient::SetLocalPlayerProperties(const PropertyTable& changes) {
  return SetPlayerProperties(localActor_, changes);
}

bool RoomClient::SetPlayerProperties(int32_t actor, const PropertyTable& changes) {
  return Require(ClientState::InRoom, "SetPlayerProperties") &&
         Queue(msg::SetPlayerProperties{actor, changes});
}

// Takes the lowest free number in this actor's block of ids. If kViewsPerActor were 1000, actor 2
// with 2001 and 2002 in use would get 2003. Returns 0 on failure, an id that is never handed out.
// The record and the hook do not wait for the server.
int32_t RoomClient::Instantiate(const std::string& templateName, Vec3 position, Quat rotation,
                                int32_t group, ValueList data) {
  if (!Require(ClientState::InRoom, "Instantiate")) return 0;
  int32_t viewId = 0;
  for (int32_t n = 1; n < kViewsPerActor && viewId == 0; ++n) {
    int32_t candidate = localActor_ * kViewsPerActor + n;
    if (!views_.contains(candidate)) viewId = candidate;
  }
  if (viewId == 0) {
    log::Error("room client: no free view id left for \"{}\"", templateName);
    return 0;
  }
  // The message gets its own copy of data, which is why data may be moved into the record only
  // after this line.
  if (!Queue(msg::Instantiate{viewId, templateName, position, rotation, group, data})) return 0;
  Instantiation inst{
      {viewId, localActor_, localActor_, templateName, position, rotation, group, std::move(data)},
      true};
  // The order number remembers when the view was made, so that later bulk removals can follow that
  // order.
  views_[viewId] = ViewRecord{inst, nextViewOrder_++};
  if (instantiateHook_) instantiateHook_(inst);
  return viewId;
}

// Works only on instantiated views that this client owns. Scene views are not in views_, so they
// are refused here even when sceneOwners_ names this client.
bool RoomClient::Destroy(int32_t viewId) {
  if (!Require(ClientState::InRoom, "Destroy")) return false;
  auto it = views_.find(viewId);
  if (it == views_.end() || it->second.instantiation.owner != localActor_) {
    log::Warn("room client: Destroy of view {}, which this client does not own", viewId);
    return false;
  }
  if (!Queue(msg::Destroy{viewId})) return false;
  RemoveView(viewId);
  return true;
}

// 0 means two things: the view is unknown, or it is a scene view that no player owns. Controller
// tells them apart.
int32_t RoomClient::ViewOwner(int32_t viewId) const {
  if (IsSceneView(viewId)) {
    auto it = sceneOwners_.find(viewId);
    return it == sceneOwners_.end() ? 0 : it->second;
  }
  auto it = views_.find(viewId);
  return it == views_.end() ? 0 : it->second.instantiation.owner;
}

// A scene view without an owner is run by the master client. With master 1, an unowned scene view
// gives 1, while an unknown player view gives 0.
int32_t RoomClient::Controller(int32_t viewId) const {
  int32_t owner = ViewOwner(viewId);
  return owner == 0 && IsSceneView(viewId) ? master_ : owner;
}

bool RoomClient::RequestOwnership(int32_t viewId) {
  return Require(ClientState::InRoom, "RequestOwnership") && Queue(msg::RequestOwnership{viewId});
}

bool RoomClient::TransferOwnership(int32_t viewId, int32_t actor) {
  return Require(ClientState::InRoom, "TransferOwnership") &&
         Queue(msg::TransferOwnership{viewId, actor});
}

// A second handler for the same id replaces the first.
void RoomClient::RegisterView(int32_t viewId, ViewHandler* handler) {
  handlers_[viewId] = handler;
}

void RoomClient::UnregisterView(int32_t viewId, ViewHandler* handler) {
  auto it = handlers_.find(viewId);
  // The handler is compared so that an old one unregistering late does not remove the one that
  // replaced it.
  if (it != handlers_.end() && it->second == handler) handlers_.erase(it);
}

// True means the call was queued. The local run can still be dropped in Deliver when the view has
// no handler here.
bool RoomClient::Rpc(int32_t viewId, const std::string& method, RpcTarget target, ValueList args) {
  if (!Require(ClientState::InRoom, "Rpc")) return false;
  // Queued before it runs here, so calls its handler sends follow it on the wire.
  if (!Queue(msg::Rpc{viewId, method, target, args})) return false;
  bool runHere = target == RpcTarget::All || target == RpcTarget::AllBuffered;
  if (runHere) Deliver(viewId, method, args, localActor_);
  return true;
}

// Outside a room the frame is refused without a log line, unlike calls that go through Require.
bool RoomClient::SendVoice(uint32_t sequence, Bytes frame) {
  return InRoom() && Queue(msg::VoiceFrame{sequence, std::move(frame)}, Channel::Voice);
}

void RoomClient::SetSendRate(int perSecond) {
  sendRate_ = std::clamp(perSecond, 1, 1000);
}

void RoomClient::SetSerializationRate(int perSecond) {
  serializationRate_ = std::clamp(perSecond, 1, 1000);
}

bool RoomClient::LoadLevel(int32_t buildIndex) {
  if (!RequireMaster("LoadLevel") || !Queue(msg::LoadLevel{buildIndex})) return false;
  // The master client loads the level whatever autoSyncScene_ says; that setting matters for a
  // level announced by the server.
  EnterLevel(buildIndex, true);
  return true;
}

// Adding a target twice has no effect, so each event reaches it once.
void RoomClient::AddCallbackTarget(RoomCallbacks* target) {
  if (std::find(targets_.begin(), targets_.end(), target) == targets_.end()) {
    targets_.push_back(target);
  }
}

void RoomClient::RemoveCallbackTarget(RoomCallbacks* target) {
  std::erase(targets_, target);
}

// Messages held back earlier are older than what the link has now, so they go first. The hold is
// asked again before each one, because handling a message may start a new hold.
void RoomClient::BeginFrame(float) {
  while (!held_.empty() && !Holding()) {
    Message message = std::move(held_.front());
    // Taken out before it is handled: a callback that leaves the room clears held_, and the
    // message has to survive that.
    held_.pop_front();
    Handle(message);
  }
  link_.Poll([this](const Message& message) { Dispatch(message); },
             [this](DisconnectCause cause) { LinkLost(cause); });
}

// Meant to run every frame; the two ticks decide what is due. Serialize and Acknowledge come
// before link_.Send, so what they queue leaves in the same flush when both ticks fall together.
void RoomClient::NetworkSend() {
  if (IsRejoining()) StepRejoin();
  // Checked after StepRejoin, which may just have given up and disconnected.
  if (!IsConnected() && !IsRejoining()) return;
  int64_t now = link_.NowMs();
  // Ticks sit on a grid of the clock, so clients sharing a clock send together and the
  // server forwards what they sent in one datagram per recipient.
  if (now >= nextSerialize_) {
    if (InRoom()) Serialize();
    nextSerialize_ = NextTick(now, serializationRate_);
  }
  if (now < nextSend_) return;
  nextSend_ = NextTick(now, sendRate_);
  if (InRoom()) Acknowledge(now);
  link_.Send();
}

// Tells the server how many room events were handled, but only when a rejoin ticket exists, the
// count has moved, and kRoomAckIntervalMs has passed since the last report.
void RoomClient::Acknowledge(int64_t now) {
  if (rejoinToken_.empty() || roomReceived_ == roomAcked_ || now < nextAck_) return;
  Queue(msg::RoomAck{roomReceived_});
  roomAcked_ = roomReceived_;
  nextAck_ = now + kRoomAckIntervalMs;
}

bool RoomClient::Require(ClientState needed, const char* operation) const {
  if (state_ == needed) return true;
  log::Warn("room client: {} needs the client {}, but it is {}", operation, StateName(needed),
            StateName(state_));
  return false;
}

bool RoomClient::RequireMaster(const char* operation) const {
  if (!Require(ClientState::InRoom, operation)) return false;
  if (IsMasterClient()) return true;
  log::Warn("room client: {} is for the master client only", operation);
  return false;
}

// The gate for outgoing requests. On false nothing reached the link, so callers that go on to
// change local state test the result first. A queued message leaves with the next link_.Send.
bool RoomClient::Queue(const Message& message, Channel channel) {
  // The server's own decoder decides what it would take.
  if (std::string fault = RequestFault(message); !fault.empty()) {
    log::Error("room client: {} not sent: {}", MessageName(message), fault);
    return false;
  }
  link_.Queue(message, channel);
  return true;
}

// Once the hold function answers false it is dropped and not asked again, so a hold that ended
// cannot come back by itself.
bool RoomClient::Holding() {
  if (hold_ && hold_()) return true;
  hold_ = nullptr;
  return false;
}

void RoomClient::Dispatch(const Message& message) {
  // The rejoin's answer is about the connection, not the room: what follows it may wait.
  bool rejoined = std::holds_alternative<msg::RoomRejoined>(message);
  // Testing held_ as well keeps the order. If the hold ends while the link is being polled, a new
  // message must still line up behind the older ones, which BeginFrame plays next frame.
  if (!rejoined && (Holding() || !held_.empty())) {
    held_.push_back(message);
    return;
  }
  Handle(message);
}

void RoomClient::Handle(const Message& message) {
  // Counted before On runs, because On can change the state that decides whether the message
  // counts. Held messages are not counted until they get here.
  CountRoomEvent(message);
  std::visit([&](const auto& m) { On(m); }, message);
}

// The count starts from zero with each room snapshot and goes on over a reconnection, since
// nothing resets it while rejoining. A client that has counted 7 events sends 7 in its RejoinRoom.
void RoomClient::CountRoomEvent(const Message& message) {
  bool joining = state_ == ClientState::Joining;
  if (joining && std::holds_alternative<msg::RoomJoined>(message)) roomReceived_ = 0;
  if ((joining || InRoom()) && IsRoomEvent(message)) ++roomReceived_;
}

// Catches the message types that have no overload of their own; std::visit needs a match for every
// type in the variant.
template <class T>
void RoomClient::On(const T&) {
  log::Warn("room client: the server sent a message a client does not take; dropped");
}

// The state decides what a Welcome means. While Connecting it completes Connect, and after a
// redirect it carries the join on. While Rejoining only the statistics are taken, since StepRejoin
// has queued its request already.
void RoomClient::On(const msg::Welcome& m) {
  playersOnService_ = m.playersOnService;
  roomCount_ = m.roomCount;
  // The server a redirect named: the join goes on there, from its lobby if the client was in
  // one, so a join that fails leaves the client in the lobby as before.
  if (state_ == ClientState::Joining && redirects_ > 0) {
    if (inLobby_) Queue(msg::JoinLobby{});
    Queue(msg::JoinRoom{joiningRoom_});
    return;
  }
  if (state_ != ClientState::Connecting) return;
  state_ = ClientState::Connected;
  Notify([](RoomCallbacks& t) { t.OnConnectedToMaster(); });
}

void RoomClient::On(const msg::LobbyJoined&) {
  // After a redirect the client asks for the lobby again while Joining. An answer in that state is
  // ignored here, so the targets do not see OnJoinedLobby twice.
  if (state_ != ClientState::Connected) return;
  inLobby_ = true;
  roomListParts_.clear();
  Notify([](RoomCallbacks& t) { t.OnJoinedLobby(); });
}

void RoomClient::On(const msg::LobbyStats& m) {
  playersOnService_ = m.playersOnService;
  roomCount_ = m.roomCount;
}

// A list may come in several parts. They gather in roomListParts_, and targets see the list only
// when a part arrives without the more flag.
void RoomClient::On(const msg::RoomList& m) {
  if (!inLobby_) return;
  // The min keeps the unsigned subtraction from wrapping. If the limit were 500 with 480 gathered,
  // room would be 20, and a part of 50 would be cut to its first 20.
  size_t room = kMaxListedRooms - std::min(kMaxListedRooms, roomListParts_.size());
  if (m.rooms.size() > room) log::Warn("room client: the room list is over its limit; cut");
  roomListParts_.insert(roomListParts_.end(), m.rooms.begin(),
                        m.rooms.begin() + static_cast<long>(std::min(room, m.rooms.size())));
  if (m.more) return;
  roomList_ = std::exchange(roomListParts_, {});
  Notify([&](RoomCallbacks& t) { t.OnRoomListUpdate(roomList_); });
}

void RoomClient::On(const msg::RoomJoined& m) {
  if (state_ != ClientState::Joining) return;
  // The announced count must cover the players already here. RoomPlayers subtracts one from the
  // other as unsigned numbers and relies on that.
  if (m.playerCount < static_cast<int32_t>(m.players.size()) ||
      m.playerCount > kMaxPlayersPerRoom) {
    log::Warn("room client: dropped a room snapshot of {} players that announces {}",
              m.players.size(), m.playerCount);
    return;
  }
  joining_ = m;
  EnterWhenComplete();
}

// Brings the players that did not fit in the RoomJoined message. With 10 announced and 6 here,
// room is 4 and anything beyond that is cut.
void RoomClient::On(const msg::RoomPlayers& m) {
  if (state_ != ClientState::Joining || !joining_) return;
  std::vector<PlayerInfo>& players = joining_->players;
  size_t room = static_cast<size_t>(joining_->playerCount) - players.size();
  if (m.players.size() > room) log::Warn("room client: the room snapshot has extra players; cut");
  players.insert(players.end(), m.players.begin(),
                 m.players.begin() + static_cast<long>(std::min(room, m.players.size())));
  EnterWhenComplete();
}

// Does nothing until the announced number of players is here. Then it replaces the old room state
// in one go, so callbacks never see a partly filled player list.
void RoomClient::EnterWhenComplete() {
  if (joining_->players.size() < static_cast<size_t>(joining_->playerCount)) return;
  joinRequest_.reset();
  // Moved out first, because ClearRoom resets joining_.
  msg::RoomJoined m = std::move(*joining_);
  ClearRoom();
  state_ = ClientState::InRoom;
  inLobby_ = false;
  room_ = RoomState{m.name, m.maxPlayers, m.open, m.visible, m.properties};
  localActor_ = m.localActor;
  master_ = m.master;
  roomLevel_ = m.level;
  for (const PlayerInfo& p : m.players) {
    players_.push_back({p.actor, p.nickname, p.properties, p.actor == localActor_});
  }
  const uint64_t entered = levelsEntered_;
  if (m.created) Notify([](RoomCallbacks& t) { t.OnCreatedRoom(); });
  Notify([](RoomCallbacks& t) { t.OnJoinedRoom(); });
  // A callback may have loaded a level for the room already (the master client of a new room).
  if (levelsEntered_ != entered) return;
  // A callback may also have left the room, hence the second InRoom check. A negative level means
  // the room has none to load.
  if (InRoom() && autoSyncScene_ && roomLevel_ >= 0) ApplyLevel(roomLevel_);
}

// A failed join is reported at once unless a redirect came before it. In that case a random join
// gets one more search on the new server; thisServerOnly marks that search, so a second failure is
// reported.
void RoomClient::On(const msg::OperationFailed& m) {
  if (m.operation == Operation::RejoinRoom) {
    if (IsRejoining()) GiveUpRejoin(fmt::format("the server says: {}", LogText(m.message)));
    return;
  }
  if (state_ != ClientState::Joining || redirects_ == 0 || !joinRequest_) {
    return JoinFailed(m.operation, static_cast<int16_t>(m.code), m.message);
  }
  // The redirected join found the room gone or full: a random join looks again there, among
  // that server's rooms only (what the directory showed of the others is as old as this one).
  auto* random = std::get_if<msg::JoinRandom>(&*joinRequest_);
  if (random && !random->thisServerOnly) {
    random->thisServerOnly = true;
    Queue(*random);
    return;
  }
  // After a redirect the client asked for a room by name, so the failure may speak of JoinRoom.
  // The caller asked for a random join and gets the matching callback.
  JoinFailed(random ? Operation::JoinRandom : m.operation, static_cast<int16_t>(m.code), m.message);
}

void RoomClient::JoinFailed(Operation operation, int16_t code, const std::string& message) {
  // The state and the stored request are settled before Notify, so a callback can start another
  // join at once without losing it.
  if (state_ == ClientState::Joining) state_ = ClientState::Connected;
  joinRequest_.reset();
  switch (operation) {
    case Operation::CreateRoom:
      Notify([&](RoomCallbacks& t) { t.OnCreateRoomFailed(code, message); });
      break;
    case Operation::JoinRoom:
      Notify([&](RoomCallbacks& t) { t.OnJoinRoomFailed(code, message); });
      break;
    case Operation::JoinRandom:
      Notify([&](RoomCallbacks& t) { t.OnJoinRandomFailed(code, message); });
      break;
    case Operation::Other:
    case Operation::RejoinRoom:
      log::Warn("room client: the server refused a request: {}", LogText(message));
      break;
  }
}

// Moves a join to another server while the state stays Joining. joiningRoom_ and the redirect
// count tell the Welcome handler to go on there, and server_ tells a later rejoin where the room
// is. A redirect that is not followed fails the join, but the present connection stays open.
void RoomClient::On(const msg::Redirect& m) {
  if (state_ != ClientState::Joining) return;
  std::optional<HostPort> address = ParseHostPort(m.address);
  if (!address || m.room.empty() || m.room.size() > kMaxNameLength || redirects_ >= kMaxRedirects) {
    log::Warn(
        "room client: the server sent a redirect to \"{}\" for room \"{}\" that is not "
        "followed (a bad address or room name, or the {}th redirect of this join); the join "
        "fails",
        QuotePeerText(m.address), QuotePeerText(m.room), redirects_ + 1);
    return JoinFailed(m.operation, static_cast<int16_t>(ErrorCode::RoomNotFound),
                      "the room's server could not be reached");
  }
  log::Info("room client: room \"{}\" is on {}; joining it there", QuotePeerText(m.room),
            address->ToString());
  ++redirects_;
  joiningRoom_ = m.room;
  server_ = *address;
  if (std::optional<DisconnectCause> failed = link_.Reopen(*address)) Lost(*failed);
}

void RoomClient::On(const msg::PlayerJoined& m) {
  if (!InRoom()) return;
  players_.push_back({m.player.actor, m.player.nickname, m.player.properties, false});
  // A copy, since a callback may change players_ and leave a reference into it dangling.
  Player copy = players_.back();
  Notify([&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(copy); });
}

// Clears up in a fixed order: the leaver's views, oldest first, then its scene views, which fall
// to the master client, then the player itself. During the callbacks GetPlayer no longer finds the
// leaver, so they are given the copy made here. A change of master is announced before the
// departure.
void RoomClient::On(const msg::PlayerLeft& m) {
  if (!InRoom()) return;
  const Player* found = GetPlayer(m.actor);
  if (!found) return;
  Player leaver = *found;
  std::vector<std::pair<uint64_t, int32_t>> owned;
  for (const auto& [viewId, record] : views_) {
    if (record.instantiation.owner == m.actor) owned.emplace_back(record.order, viewId);
  }
  std::sort(owned.begin(), owned.end());
  for (const auto& [order, viewId] : owned) RemoveView(viewId);
  std::erase_if(sceneOwners_, [&](const auto& kv) { return kv.second == m.actor; });
  receivedOrder_.ForgetSender(m.actor);
  std::erase_if(players_, [&](const Player& p) { return p.actor == m.actor; });
  if (m.newMaster != master_) {
    master_ = m.newMaster;
    if (const Player* master = MasterClient()) {
      Player copy = *master;
      Notify([&](RoomCallbacks& t) { t.OnMasterClientSwitched(copy); });
    }
  }
  // OnMasterClientSwitched may have left the room.
  if (InRoom()) Notify([&](RoomCallbacks& t) { t.OnPlayerLeftRoom(leaver); });
}

void RoomClient::On(const msg::MasterChanged& m) {
  // A repeat of the present master, such as one already taken from PlayerLeft, is not announced
  // again.
  if (!InRoom() || m.actor == master_) return;
  master_ = m.actor;
  if (const Player* master = MasterClient()) {
    Player copy = *master;
    Notify([&](RoomCallbacks& t) { t.OnMasterClientSwitched(copy); });
  }
}

void RoomClient::On(const msg::RoomPropertiesChanged& m) {
  if (!InRoom()) return;
  // Merged before Notify, so callbacks already read the new table.
  Merge(room_.properties, m.changed);
  Notify([&](RoomCallbacks& t) { t.OnRoomPropertiesUpdate(m.changed); });
}

void RoomClient::On(const msg::RoomFlagChanged& m) {
  if (!InRoom()) return;
  (m.flag == RoomFlag::Open ? room_.open : room_.visible) = m.value;
}

void RoomClient::On(const msg::PlayerPropertiesChanged& m) {
  if (!InRoom()) return;
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const Player& p) { return p.actor == m.actor; });
  if (it == players_.end()) return;
  Merge(it->properties, m.changed);
  Player copy = *it;
  Notify([&](RoomCallbacks& t) { t.OnPlayerPropertiesUpdate(copy, m.changed); });
}

void RoomClient::On(const msg::Instantiated& m) {
  if (!InRoom()) return;
  Instantiation inst{m, m.owner == localActor_};
  views_[m.viewId] = ViewRecord{inst, nextViewOrder_++};
  if (instantiateHook_) instantiateHook_(inst);
}

void RoomClient::On(const msg::Destroyed& m) {
  if (InRoom() && views_.contains(m.viewId)) RemoveView(m.viewId);
}

void RoomClient::On(const msg::OwnershipRequested& m) {
  const Player* requester = GetPlayer(m.requester);
  if (!InRoom() || !requester) return;
  Player copy = *requester;
  Notify([&](RoomCallbacks& t) { t.OnOwnershipRequest(m.viewId, copy); });
}

// The previous owner is read before the change because the callback reports it. Owner 0 on a scene
// view erases the entry, and control goes back to the master client. A player view that is not
// known here is ignored without a callback.
void RoomClient::On(const msg::OwnerChanged& m) {
  if (!InRoom()) return;
  int32_t previous = ViewOwner(m.viewId);
  if (IsSceneView(m.viewId)) {
    if (m.owner == 0) {
      sceneOwners_.erase(m.viewId);
    } else {
      sceneOwners_[m.viewId] = m.owner;
    }
  } else if (auto it = views_.find(m.viewId); it != views_.end()) {
    it->second.instantiation.owner = m.owner;
    it->second.instantiation.isMine = m.owner == localActor_;
  } else {
    return;
  }
  Notify([&](RoomCallbacks& t) { t.OnOwnershipTransferred(m.viewId, m.owner, previous); });
}

void RoomClient::On(const msg::RpcEvent& m) {
  if (InRoom()) Deliver(m.viewId, m.method, m.args, m.sender);
}

// Updates for a view without a handler are dropped without a log line, unlike remote calls.
void RoomClient::On(const msg::StreamEvent& m) {
  if (!InRoom() || !StreamInOrder(m)) return;
  auto handler = handlers_.find(m.viewId);
  if (handler == handlers_.end()) return;
  StateStream stream(m.values);
  Sender sender = MakeSender(m.sender, m.viewId);
  handler->second->OnSerialize(stream, &sender);
}

void RoomClient::On(const msg::VoiceEvent& m) {
  // Voice from a player who just left, or from this client itself, is not played.
  if (!InRoom() || m.sender == localActor_ || !GetPlayer(m.sender)) return;
  if (voiceHook_) voiceHook_(m.sender, m.sequence, m.frame);
}

void RoomClient::On(const msg::LevelLoad& m) {
  if (InRoom()) EnterLevel(m.buildIndex, autoSyncScene_);
}

// Records the level even when it is not loaded here. The levelsEntered_ count lets
// EnterWhenComplete notice that a callback has entered a level meanwhile.
void RoomClient::EnterLevel(int32_t buildIndex, bool load) {
  roomLevel_ = buildIndex;
  ++levelsEntered_;
  // As on the server: the new level's scene views start with the master client.
  sceneOwners_.clear();
  if (load) ApplyLevel(buildIndex);
}

void RoomClient::On(const msg::Refused& m) {
  log::Warn("room client: the server refused a request: {}", LogText(m.message));
}

void RoomClient::On(const msg::RejoinTicket& m) {
  if (!InRoom()) return;
  // An empty token means "no rejoin possible" in the rest of the class, so one must not be stored
  // as a ticket.
  if (m.token.empty() || m.token.size() > kMaxNameLength || m.ttlMs <= 0) {
    log::Warn("room client: dropped a rejoin ticket that is not a token and a window");
    return;
  }
  rejoinToken_ = m.token;
  rejoinTtlMs_ = m.ttlMs;
}

// Views, players and properties were kept while Rejoining, so only the state changes. Clearing
// nextAck_ lets the next acknowledgement go without waiting out the interval.
void RoomClient::On(const msg::RoomRejoined&) {
  if (!IsRejoining()) return;
  state_ = ClientState::InRoom;
  nextAck_ = 0;
  log::Info("room client: took the seat in room \"{}\" back", LogText(room_.name));
  Notify([](RoomCallbacks& t) { t.OnRejoinedRoom(); });
}

void RoomClient::On(const msg::PlayerActivity& m) {
  if (!InRoom()) return;
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const Player& p) { return p.actor == m.actor; });
  if (it == players_.end() || it->active == m.active) return;
  it->active = m.active;
  Player copy = *it;
  Notify([&](RoomCallbacks& t) { t.OnPlayerActiveChanged(copy); });
}

// While rejoining, a lost link ends only that attempt; StepRejoin starts the next one when its
// backoff is over.
void RoomClient::LinkLost(DisconnectCause cause) {
  if (IsRejoining()) {
    log::Info("room client: a rejoin attempt ended ({})", CauseName(cause));
    return;
  }
  if (MayRejoin(cause)) return StartRejoin(cause);
  Lost(cause);
}

// Only a dropped connection may be rejoined, and only from inside a room with a ticket. Other
// causes go straight to Lost.
bool RoomClient::MayRejoin(DisconnectCause cause) const {
  bool dropped = cause == DisconnectCause::ClientTimeout ||
                 cause == DisconnectCause::ServerTimeout || cause == DisconnectCause::Exception;
  return dropped && InRoom() && !rejoinToken_.empty();
}

// Keeps the room as it is and starts the window. No attempt is made here; the first one comes with
// the next NetworkSend.
void RoomClient::StartRejoin(DisconnectCause cause) {
  int64_t now = link_.NowMs();
  state_ = ClientState::Rejoining;
  rejoin_ = {cause, now + rejoinTtlMs_, now, 0, 0};
  // What was held had not been taken; the server sends it again after the rejoin.
  held_.clear();
  log::Info(
      "room client: the connection dropped ({}); taking the seat in room \"{}\" back "
      "within {} ms",
      CauseName(cause), LogText(room_.name), rejoinTtlMs_);
  Notify([&](RoomCallbacks& t) { t.OnRejoining(cause); });
}

// Runs one step per NetworkSend: check the window, then let a running attempt finish or time out,
// then wait for the backoff, then try again.
void RoomClient::StepRejoin() {
  int64_t now = link_.NowMs();
  if (now >= rejoin_.windowEnds) return GiveUpRejoin("its window ended");
  if (link_.IsOpen()) {
    if (now < rejoin_.attemptEnds) return;
    link_.Close();  // this attempt took too long
  }
  if (now < rejoin_.nextAttempt) return;
  if (rejoin_.attempts >= kMaxRejoinAttempts) {
    return GiveUpRejoin(fmt::format("{} attempts failed", kMaxRejoinAttempts));
  }
  // Doubles with each attempt up to the cap. If the first were 250 and the cap 2000, the waits
  // would be 250, 500, 1000, 2000 and 2000 ms, each measured from the start of its attempt.
  int64_t backoff = std::min(kRejoinMaxBackoffMs, kRejoinFirstBackoffMs << rejoin_.attempts);
  ++rejoin_.attempts;
  rejoin_.nextAttempt = now + backoff;
  rejoin_.attemptEnds = now + kRejoinAttemptMs;
  // A room reached through a redirect is on that server, so the region's own address is used only
  // when there was no redirect.
  std::optional<DisconnectCause> failed =
      server_ ? link_.Reopen(*server_) : link_.Open(settings_.region, HelloOf(settings_));
  if (failed) return;  // the next attempt comes after the backoff
  Queue(msg::RejoinRoom{room_.name, localActor_, rejoinToken_, roomReceived_});
}

// Logs before Lost, which clears the room name. The targets get the cause of the first drop, not
// that of the last failed attempt.
void RoomClient::GiveUpRejoin(const std::string& why) {
  log::Warn("room client: the seat in room \"{}\" could not be taken back ({}); disconnected",
            LogText(room_.name), why);
  link_.Close();
  Lost(rejoin_.cause);
}

// Everything is cleared and the state is Disconnected before the targets hear of it, so
// OnDisconnected may call Connect.
void RoomClient::Lost(DisconnectCause cause) {
  ClearRoom();
  joinRequest_.reset();
  state_ = ClientState::Disconnected;
  inLobby_ = false;
  log::Info("room client: disconnected: {}", CauseName(cause));
  Notify([&](RoomCallbacks& t) { t.OnDisconnected(cause); });
}

// Forgets all that belongs to one room but leaves state_, inLobby_ and the registered handlers
// alone; callers set the state themselves. Held messages go too, or they would be played into the
// next room.
void RoomClient::ClearRoom() {
  std::vector<std::pair<uint64_t, int32_t>> all;
  // Collected first because RemoveView erases from views_. Sorting by order destroys the oldest
  // view first.
  for (const auto& [viewId, record] : views_) all.emplace_back(record.order, viewId);
  std::sort(all.begin(), all.end());
  for (const auto& [order, viewId] : all) RemoveView(viewId);
  room_ = {};
  players_.clear();
  sceneOwners_.clear();
  missingViewsLogged_.clear();
  receivedOrder_.Clear();
  sentSequence_.clear();
  localActor_ = 0;
  master_ = 0;
  roomLevel_ = -1;
  joining_.reset();
  rejoinToken_.clear();
  rejoinTtlMs_ = 0;
  roomAcked_ = 0;
  nextAck_ = 0;
  hold_ = nullptr;
  held_.clear();
}

// The sequence numbers go with the view: an id can be used again, and its updates then start from
// 1.
void RoomClient::RemoveView(int32_t viewId) {
  views_.erase(viewId);
  receivedOrder_.ForgetView(viewId);
  sentSequence_.erase(viewId);
  if (destroyHook_) destroyHook_(viewId);
}

void RoomClient::Deliver(int32_t viewId, const std::string& method, const ValueList& args,
                         int32_t sender) {
  auto it = handlers_.find(viewId);
  if (it == handlers_.end()) {
    if (FirstMissingView(sender, viewId)) {
      log::Warn(
          "room client: remote call \"{}\" from actor {} for view {}, which has no network "
          "view here; dropped (further calls from that actor to that view are not logged)",
          LogText(method), sender, viewId);
    }
    return;
  }
  it->second->OnRemoteCall(method, args, MakeSender(sender, viewId));
}

// True only for the first miss of each sender and view pair. The cap bounds the set; once it is
// full, new pairs are not logged either.
bool RoomClient::FirstMissingView(int32_t sender, int32_t viewId) {
  if (missingViewsLogged_.size() >= kMaxMissingViewsLogged) return false;
  return missingViewsLogged_.emplace(sender, viewId).second;
}

// An actor no longer in the room gets an empty nickname.
Sender RoomClient::MakeSender(int32_t actor, int32_t viewId) const {
  const Player* p = GetPlayer(actor);
  return Sender{actor, p ? p->nickname : std::string(), actor == master_, viewId,
                ViewOwner(viewId)};
}

void RoomClient::ApplyLevel(int32_t buildIndex) {
  loadedLevel_ = buildIndex;
  if (levelHook_) levelHook_(buildIndex);
}

void RoomClient::Serialize() {
  std::vector<std::pair<int32_t, ViewHandler*>> mine;
  for (const auto& [viewId, handler] : handlers_) {
    if (IsMine(viewId)) mine.emplace_back(viewId, handler);
  }
  for (const auto& [viewId, handler] : mine) {
    StateStream stream;
    // A null sender tells the handler to write its state; an incoming update passes a real one. A
    // handler that writes nothing sends nothing and uses up no sequence number.
    handler->OnSerialize(stream, nullptr);
    if (stream.Count() == 0) continue;
    Queue(msg::Stream{viewId, ++sentSequence_[viewId], stream.Take()}, Channel::Unreliable);
  }
}

// The controller is tested first, so numbers from a former controller do not reach receivedOrder_.
bool RoomClient::StreamInOrder(const msg::StreamEvent& m) {
  // An update the previous controller sent before the change may still be on its way.
  return m.sender == Controller(m.viewId) && receivedOrder_.Accept(m.viewId, m.sender, m.sequence);
}

// Loops over a copy because callbacks may add or remove targets. One added meanwhile is first
// called for the next event.
template <class F>
void RoomClient::Notify(F&& call) {
  std::vector<RoomCallbacks*> snapshot = targets_;
  for (RoomCallbacks* target : snapshot) {
    if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) call(*target);
  }
}

}  // namespace engine::net
