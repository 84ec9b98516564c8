#pragma once
// The room client the game calls: connection, lobby, matchmaking, the room and its players,
// properties, networked objects, remote calls, state streams and level loading.
//
// It runs as a System of its client: BeginFrame dispatches what arrived, NetworkSend serializes
// the views this client controls (at the serialization rate) and sends what was queued (at the
// send rate), one datagram per channel per network tick.
//
// Every room change is applied when the server's echo arrives, so all clients see the same
// changes in the same order. When a player leaves, every client does, in this order:
//   1. the leaver's networked objects are destroyed (destroy hook, in instantiation order) and
//      the scene views it controlled return to the master client;
//   2. if it was the master client, the lowest remaining actor becomes master and
//      OnMasterClientSwitched runs (IsMasterClient is already true on the new master);
//   3. OnPlayerLeftRoom runs, with the leaver already gone from the player list.
//
// Target sets: All and AllBuffered run the call on the sender at once and send it to the
// others; the ViaServer sets run it on every client, the sender included, in the one order the
// server gave them; MasterClient runs it on the master client only (through the server, also
// when the sender is the master). Buffered calls reach later joiners, after the
// instantiations and calls that came before them.
//
// A room's snapshot may take several messages (RoomJoined, then RoomPlayers), and the lobby's
// room list several parts: the client enters the room, or replaces its list, once it has them
// all, so OnJoinedRoom and OnRoomListUpdate always see the whole.
//
// A join whose room lives on another server of the service is redirected there: the client
// closes its connection, connects to that server with the same hello and asks for the room by
// name, without telling the game (no disconnect or connect callbacks; the game sees one join and
// its one outcome). A join follows at most kMaxRedirects of them.
//
// With a reconnection window on the server (the RejoinTicket it sends at join), a connection that
// drops in a room (a timeout or a transport fault, not a kick) does not end the room: the client
// keeps the room, its players and objects, reconnects by itself (at most kMaxRejoinAttempts
// times, backing off, on the transport's clock, until the window ends) and takes its seat back
// with the token; the room's messages it missed then arrive in order. Meanwhile it is Rejoining:
// not InRoom, so room requests are refused here. What it sent in the last moments before the drop
// may be lost. A client that closes deliberately leaves its room first.
//
// A request the server's decoder would reject (a string or list over the limits, a number that
// is not finite, a datagram too large) is refused here with an error in the log, so it never
// costs the other messages that share its datagram, nor the client its connection.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/System.h"
#include "engine/net/ClientLink.h"
#include "engine/net/RoomCallbacks.h"
#include "engine/net/StreamOrder.h"

namespace engine {
class Context;
}

namespace engine::net {

enum class ClientState { Disconnected, Connecting, Connected, Joining, InRoom, Rejoining };

inline constexpr int kMaxRedirects = 3;
// Reconnections after a drop: the first at once, then after 250, 500, 1000 and then every 2000 ms,
// each given 2000 ms to take the seat back, all within the window.
inline constexpr int kMaxRejoinAttempts = 8;
inline constexpr int64_t kRejoinFirstBackoffMs = 250;
inline constexpr int64_t kRejoinMaxBackoffMs = 2000;
inline constexpr int64_t kRejoinAttemptMs = 2000;
// How often a client in a room with a window acknowledges the room's messages it took.
inline constexpr int64_t kRoomAckIntervalMs = 1000;

class RoomClient : public System {
 public:
  using InstantiateHook = std::function<void(const Instantiation&)>;
  using DestroyHook = std::function<void(int32_t viewId)>;
  using LevelHook = std::function<void(int32_t buildIndex)>;
  using VoiceHook = std::function<void(int32_t sender, uint32_t sequence, const Bytes& frame)>;

  explicit RoomClient(std::unique_ptr<ClientTransport> transport);
  ~RoomClient() override;
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // The client's room client, installed on first use on ENet with the default region settings.
  // An installed client builds networked objects in the client's world (NetworkObjects.h) and
  // loads the room's levels through the client's scene manager.
  static RoomClient& Of(Context& context);
  // Installs the client's room client on a transport of the caller's choice (its own region
  // settings, or the in-process network in tests). Throws std::logic_error when the client
  // has one already.
  static RoomClient& Install(Context& context, std::unique_ptr<ClientTransport> transport);

  // Connection.
  bool Connect(const ConnectSettings& settings);
  // Leaves on the user's behalf (DisconnectByClientLogic).
  void Disconnect();
  // Leaves because the application closes (ApplicationQuit).
  void Quit();
  ClientState state() const { return state_; }
  bool IsConnected() const {
    return state_ == ClientState::Connected || state_ == ClientState::Joining || InRoom();
  }
  // The connection dropped in a room and the client is taking its seat back.
  bool IsRejoining() const { return state_ == ClientState::Rejoining; }
  bool InLobby() const { return inLobby_; }
  bool InRoom() const { return state_ == ClientState::InRoom; }
  const std::string& nickname() const { return settings_.nickname; }
  // Takes effect at the next Connect.
  void SetNickname(std::string nickname) { settings_.nickname = std::move(nickname); }

  // Lobby.
  bool JoinLobby();
  bool LeaveLobby();
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }
  int32_t PlayersOnService() const { return playersOnService_; }
  int32_t RoomCount() const { return roomCount_; }

  // Matchmaking.
  bool JoinRandomOrCreate(const PropertyTable& expected, const RoomOptions& options,
                          const std::string& roomName = "");
  bool JoinRandom(const PropertyTable& expected);
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRoom(const std::string& name);
  bool LeaveRoom();

  // The room (valid while InRoom).
  const RoomState& Room() const { return room_; }
  const std::vector<Player>& Players() const { return players_; }
  const Player* LocalPlayer() const { return GetPlayer(localActor_); }
  const Player* GetPlayer(int32_t actor) const;
  const Player* MasterClient() const { return GetPlayer(master_); }
  bool IsMasterClient() const { return InRoom() && master_ == localActor_; }
  int32_t LocalActor() const { return localActor_; }
  // The master client opens, closes, shows, hides, writes room properties and hands on the role.
  bool SetRoomOpen(bool open);
  bool SetRoomVisible(bool visible);
  bool SetRoomProperties(const PropertyTable& changes);
  bool SetMasterClient(int32_t actor);
  // Each player writes its own properties; asking for another's is refused by the server.
  bool SetLocalPlayerProperties(const PropertyTable& changes);
  bool SetPlayerProperties(int32_t actor, const PropertyTable& changes);

  // Networked objects. The instantiate hook builds the object on every client (inside
  // Instantiate on the caller); the destroy hook removes it. On an installed client these
  // hooks and the level hook belong to its NetworkObjects.
  void SetInstantiateHook(InstantiateHook hook) { instantiateHook_ = std::move(hook); }
  void SetDestroyHook(DestroyHook hook) { destroyHook_ = std::move(hook); }
  // Returns the new view id, or 0 when not in a room or out of view ids.
  int32_t Instantiate(const std::string& templateName, Vec3 position, Quat rotation,
                      int32_t group = 0, ValueList data = {});
  bool Destroy(int32_t viewId);
  // The player who controls a view: its owner, or the master client for a scene view no one
  // took; 0 when unknown.
  int32_t Controller(int32_t viewId) const;
  // The view's owner actor; 0 for a scene view no one took.
  int32_t ViewOwner(int32_t viewId) const;
  bool IsMine(int32_t viewId) const { return InRoom() && Controller(viewId) == localActor_; }
  bool RequestOwnership(int32_t viewId);
  bool TransferOwnership(int32_t viewId, int32_t actor);

  // Views, calls and streams. Scene views use ids below kViewsPerActor.
  void RegisterView(int32_t viewId, ViewHandler* handler);
  void UnregisterView(int32_t viewId, ViewHandler* handler);
  bool Rpc(int32_t viewId, const std::string& method, RpcTarget target, ValueList args = {});

  // Voice: one encoded frame of the local microphone for the other players of the room, on the
  // voice channel (false when not in a room or the frame is not one the server takes). Frames
  // the others send reach the voice hook with their sender as the server stamped it, from
  // players of this room only.
  bool SendVoice(uint32_t sequence, Bytes frame);
  void SetVoiceHook(VoiceHook hook) { voiceHook_ = std::move(hook); }

  // Rates, per second.
  void SetSendRate(int perSecond);
  int SendRate() const { return sendRate_; }
  void SetSerializationRate(int perSecond);
  int SerializationRate() const { return serializationRate_; }
  // Silence from the server for this long ends the connection (ClientTimeout).
  void SetTimeoutMs(int64_t ms) { link_.SetTimeoutMs(ms); }

  // Levels: the master client loads one for the room; with automatic scene sync on, every
  // client follows, joiners included.
  bool LoadLevel(int32_t buildIndex);
  void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
  bool AutomaticallySyncScene() const { return autoSyncScene_; }
  void SetLevelHook(LevelHook hook) { levelHook_ = std::move(hook); }
  int32_t LoadedLevel() const { return loadedLevel_; }
  // While `pending` holds, what arrives is kept in order and dispatched once it no longer does
  // (checked before each message and at each frame's start): a level that loads at the end of
  // the frame gets the objects and calls that follow it, not the scene it replaces. Leaving
  // the room or the connection drops what was kept.
  void HoldMessagesWhile(std::function<bool()> pending) { hold_ = std::move(pending); }

  void AddCallbackTarget(RoomCallbacks* target);
  void RemoveCallbackTarget(RoomCallbacks* target);

  void BeginFrame(float dt) override;
  void NetworkSend() override;
  // Both frame stages at once, for tools and tests.
  void Service() {
    BeginFrame(0);
    NetworkSend();
  }
  int64_t RoundTripMs() const { return link_.RoundTripMs(); }

 private:
  struct ViewRecord {
    Instantiation instantiation;
    uint64_t order = 0;
  };

  bool Require(ClientState needed, const char* operation) const;
  bool RequireMaster(const char* operation) const;
  // False, with an error logged, when the server would reject the message.
  bool Queue(const Message& message, Channel channel = Channel::Reliable);
  bool Holding();
  void Dispatch(const Message& message);
  void Handle(const Message& message);
  void On(const msg::Welcome& m);
  void On(const msg::LobbyJoined& m);
  void On(const msg::LobbyStats& m);
  void On(const msg::RoomList& m);
  void On(const msg::RoomJoined& m);
  void On(const msg::RoomPlayers& m);
  void On(const msg::OperationFailed& m);
  void On(const msg::PlayerJoined& m);
  void On(const msg::PlayerLeft& m);
  void On(const msg::MasterChanged& m);
  void On(const msg::RoomPropertiesChanged& m);
  void On(const msg::RoomFlagChanged& m);
  void On(const msg::PlayerPropertiesChanged& m);
  void On(const msg::Instantiated& m);
  void On(const msg::Destroyed& m);
  void On(const msg::OwnershipRequested& m);
  void On(const msg::OwnerChanged& m);
  void On(const msg::RpcEvent& m);
  void On(const msg::StreamEvent& m);
  void On(const msg::LevelLoad& m);
  void On(const msg::VoiceEvent& m);
  void On(const msg::Refused& m);
  void On(const msg::Redirect& m);
  void On(const msg::RejoinTicket& m);
  void On(const msg::RoomRejoined& m);
  void On(const msg::PlayerActivity& m);
  template <class T>
  void On(const T& m);

  bool StartJoin(const Message& request);
  void JoinFailed(Operation operation, int16_t code, const std::string& message);
  // Enters the room once the snapshot has all its players.
  void EnterWhenComplete();
  void Lost(DisconnectCause cause);
  // Closes the link on the user's behalf, leaving the room first when the server keeps seats.
  void Close();
  // The link ended: a rejoin starts (or its attempt failed), or the client is disconnected.
  void LinkLost(DisconnectCause cause);
  bool MayRejoin(DisconnectCause cause) const;
  void StartRejoin(DisconnectCause cause);
  // At each network tick while rejoining: the next attempt when due, or the end of the window.
  void StepRejoin();
  void GiveUpRejoin(const std::string& why);
  // Counts the room's messages from RoomJoined on, as the server numbers them.
  void CountRoomEvent(const Message& message);
  void Acknowledge(int64_t now);
  msg::Hello HelloOf(const ConnectSettings& settings) const;
  void ClearRoom();
  void RemoveView(int32_t viewId);
  void Deliver(int32_t viewId, const std::string& method, const ValueList& args, int32_t sender);
  Sender MakeSender(int32_t actor, int32_t viewId) const;
  // The room moves to a level (on the master client that loads it, and on every other client
  // at its echo); `load` also loads it here.
  void EnterLevel(int32_t buildIndex, bool load);
  void ApplyLevel(int32_t buildIndex);
  // True the first time a call from this sender for this view finds no network view here.
  bool FirstMissingView(int32_t sender, int32_t viewId);
  void Serialize();
  // True when an update comes from the view's controller and is newer than the last one that
  // controller streamed for it.
  bool StreamInOrder(const msg::StreamEvent& m);
  template <class F>
  void Notify(F&& call);

  ClientLink link_;
  ConnectSettings settings_;
  ClientState state_ = ClientState::Disconnected;
  bool inLobby_ = false;
  std::vector<RoomInfo> roomList_;
  std::vector<RoomInfo> roomListParts_;  // of a list whose last part has not arrived
  int32_t playersOnService_ = 0;
  int32_t roomCount_ = 0;

  std::optional<msg::RoomJoined> joining_;  // the snapshot while its players arrive
  // The join the game asked for, while it is under way, and the redirects it has followed.
  std::optional<Message> joinRequest_;
  int redirects_ = 0;
  std::string joiningRoom_;         // the room the last redirect named
  std::optional<HostPort> server_;  // the server a redirect moved to; none: the region's

  // The reconnection window: the seat's token (never logged), the room's messages taken since
  // RoomJoined and those acknowledged, and the attempts of a rejoin under way.
  std::string rejoinToken_;
  int64_t rejoinTtlMs_ = 0;
  uint32_t roomReceived_ = 0;
  uint32_t roomAcked_ = 0;
  int64_t nextAck_ = 0;
  struct RejoinAttempts {
    DisconnectCause cause = DisconnectCause::None;
    int64_t windowEnds = 0;
    int64_t nextAttempt = 0;
    int64_t attemptEnds = 0;
    int attempts = 0;
  };
  RejoinAttempts rejoin_;
  RoomState room_;
  std::vector<Player> players_;  // in actor order
  int32_t localActor_ = 0;
  int32_t master_ = 0;
  int32_t roomLevel_ = -1;
  int32_t loadedLevel_ = -1;
  uint64_t levelsEntered_ = 0;  // levels the room went to, so a join knows one came meanwhile
  bool autoSyncScene_ = false;

  std::map<int32_t, ViewRecord> views_;
  uint64_t nextViewOrder_ = 0;
  std::map<int32_t, int32_t> sceneOwners_;
  // (sender, view) pairs whose calls found no network view here, logged once each.
  static constexpr size_t kMaxMissingViewsLogged = 256;
  std::set<std::pair<int32_t, int32_t>> missingViewsLogged_;
  std::map<int32_t, ViewHandler*> handlers_;
  std::map<int32_t, uint32_t> sentSequence_;
  StreamOrder receivedOrder_;

  InstantiateHook instantiateHook_;
  DestroyHook destroyHook_;
  LevelHook levelHook_;
  VoiceHook voiceHook_;
  std::function<bool()> hold_;
  std::deque<Message> held_;
  std::vector<RoomCallbacks*> targets_;

  int sendRate_ = 20;
  int serializationRate_ = 10;
  int64_t nextSend_ = 0;
  int64_t nextSerialize_ = 0;
};

}  // namespace engine::net
