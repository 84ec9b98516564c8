#pragma once
// The wire protocol between room clients, chat clients and the server.
//
// A datagram is a sequence of at most kMaxMessagesPerDatagram msgpack arrays, one per message,
// and at most kMaxDatagramBytes long. A message is [type, field, field, ...] with the fields of
// its struct below in the order its Visit names them. Values are encoded as ValueCodec.h says.
// The reliable channel carries everything except state streams, which ride the unreliable
// (sequenced) channel.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/net/DisconnectCause.h"

namespace engine::net {

inline constexpr uint32_t kProtocolVersion = 1;

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };
inline constexpr int kChannelCount = 2;

enum class RpcTarget : uint8_t {
  All,
  Others,
  MasterClient,
  AllBuffered,
  OthersBuffered,
  AllViaServer,
  AllBufferedViaServer,
};

enum class RoomFlag : uint8_t { Open, Visible };

// Which request a failure answers.
enum class Operation : uint8_t { CreateRoom, JoinRoom, JoinRandom, Other };

// Codes of failed room operations.
enum class ErrorCode : int16_t {
  Ok = 0,
  RoomNotFound = 1,
  RoomFull = 2,
  RoomClosed = 3,
  RoomNameTaken = 4,
  NoMatchFound = 5,
  InvalidRequest = 6,
  NotAllowed = 7,
};

bool IsValid(RpcTarget v);
bool IsValid(RoomFlag v);
bool IsValid(Operation v);
bool IsValid(ErrorCode v);
bool IsValid(DisconnectCause v);

// Options of a new room. maxPlayers 0 means no limit of its own.
struct RoomOptions {
  int32_t maxPlayers = 0;
  bool visible = true;
  bool open = true;
  PropertyTable properties;
  // The keys of `properties` the lobby's room list shows.
  std::vector<std::string> lobbyKeys;
  template <class F>
  void Visit(F& f) {
    f(maxPlayers), f(visible), f(open), f(properties), f(lobbyKeys);
  }
};

// One entry of the lobby's room list.
struct RoomInfo {
  std::string name;
  int32_t players = 0;
  int32_t maxPlayers = 0;
  bool open = true;
  bool visible = true;
  PropertyTable properties;  // the listed keys only
  template <class F>
  void Visit(F& f) {
    f(name), f(players), f(maxPlayers), f(open), f(visible), f(properties);
  }
  bool operator==(const RoomInfo&) const = default;
};

struct PlayerInfo {
  int32_t actor = 0;
  std::string nickname;
  PropertyTable properties;
  template <class F>
  void Visit(F& f) {
    f(actor), f(nickname), f(properties);
  }
};

#define CUMBRE_EMPTY_VISIT \
  template <class F>       \
  void Visit(F&) {}

namespace msg {

// Client to server: rooms.
struct Hello {
  uint32_t protocol = kProtocolVersion;
  std::string appVersion, nickname, region;
  template <class F>
  void Visit(F& f) {
    f(protocol), f(appVersion), f(nickname), f(region);
  }
};
struct JoinLobby {
  CUMBRE_EMPTY_VISIT
};
struct LeaveLobby {
  CUMBRE_EMPTY_VISIT
};
struct JoinRandom {
  PropertyTable expected;
  bool createIfNone = true;
  std::string roomName;  // for the room it creates; empty: the server names it
  RoomOptions options;
  template <class F>
  void Visit(F& f) {
    f(expected), f(createIfNone), f(roomName), f(options);
  }
};
struct CreateRoom {
  std::string name;
  RoomOptions options;
  template <class F>
  void Visit(F& f) {
    f(name), f(options);
  }
};
struct JoinRoom {
  std::string name;
  template <class F>
  void Visit(F& f) {
    f(name);
  }
};
struct LeaveRoom {
  CUMBRE_EMPTY_VISIT
};
struct SetRoomProperties {
  PropertyTable properties;  // a nil value removes the key
  template <class F>
  void Visit(F& f) {
    f(properties);
  }
};
struct SetRoomFlag {
  RoomFlag flag = RoomFlag::Open;
  bool value = true;
  template <class F>
  void Visit(F& f) {
    f(flag), f(value);
  }
};
struct SetPlayerProperties {
  int32_t actor = 0;
  PropertyTable properties;
  template <class F>
  void Visit(F& f) {
    f(actor), f(properties);
  }
};
struct SetMasterClient {
  int32_t actor = 0;
  template <class F>
  void Visit(F& f) {
    f(actor);
  }
};
struct Instantiate {
  int32_t viewId = 0;
  std::string templateName;
  Vec3 position{};
  Quat rotation = kIdentity;
  int32_t group = 0;
  ValueList data;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(templateName), f(position), f(rotation), f(group), f(data);
  }
};
struct Destroy {
  int32_t viewId = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId);
  }
};
struct RequestOwnership {
  int32_t viewId = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId);
  }
};
struct TransferOwnership {
  int32_t viewId = 0;
  int32_t actor = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(actor);
  }
};
struct Rpc {
  int32_t viewId = 0;
  std::string method;
  RpcTarget target = RpcTarget::All;
  ValueList args;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(method), f(target), f(args);
  }
};
struct Stream {
  int32_t viewId = 0;
  uint32_t sequence = 0;
  ValueList values;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(sequence), f(values);
  }
};
struct LoadLevel {
  int32_t buildIndex = 0;
  template <class F>
  void Visit(F& f) {
    f(buildIndex);
  }
};
struct Ping {
  uint32_t time = 0;
  template <class F>
  void Visit(F& f) {
    f(time);
  }
};

// Client to server: chat.
struct ChatHello {
  uint32_t protocol = kProtocolVersion;
  std::string appId, appVersion, userId;
  template <class F>
  void Visit(F& f) {
    f(protocol), f(appId), f(appVersion), f(userId);
  }
};
struct ChatSubscribe {
  std::string channel;
  int32_t history = 0;
  template <class F>
  void Visit(F& f) {
    f(channel), f(history);
  }
};
struct ChatUnsubscribe {
  std::string channel;
  template <class F>
  void Visit(F& f) {
    f(channel);
  }
};
struct ChatPublish {
  std::string channel;
  std::string text;
  template <class F>
  void Visit(F& f) {
    f(channel), f(text);
  }
};
struct ChatSetStatus {
  int32_t status = 0;
  template <class F>
  void Visit(F& f) {
    f(status);
  }
};

// Server to client.
struct Welcome {
  int32_t playersOnService = 0;
  int32_t roomCount = 0;
  template <class F>
  void Visit(F& f) {
    f(playersOnService), f(roomCount);
  }
};
struct LobbyJoined {
  CUMBRE_EMPTY_VISIT
};
struct LobbyStats {
  int32_t playersOnService = 0;
  int32_t roomCount = 0;
  template <class F>
  void Visit(F& f) {
    f(playersOnService), f(roomCount);
  }
};
struct RoomList {
  std::vector<RoomInfo> rooms;
  template <class F>
  void Visit(F& f) {
    f(rooms);
  }
};
// The room as it is when the receiver enters it. The live instantiations and buffered calls
// follow as Instantiated and RpcEvent messages in their original order.
struct RoomJoined {
  bool created = false;
  std::string name;
  int32_t maxPlayers = 0;
  bool open = true;
  bool visible = true;
  PropertyTable properties;
  std::vector<PlayerInfo> players;  // in actor order
  int32_t master = 0;
  int32_t localActor = 0;
  int32_t level = -1;  // -1: no level loaded through the room
  template <class F>
  void Visit(F& f) {
    f(created), f(name), f(maxPlayers), f(open), f(visible), f(properties), f(players), f(master),
        f(localActor), f(level);
  }
};
struct OperationFailed {
  Operation operation = Operation::Other;
  ErrorCode code = ErrorCode::Ok;
  std::string message;
  template <class F>
  void Visit(F& f) {
    f(operation), f(code), f(message);
  }
};
struct PlayerJoined {
  PlayerInfo player;
  template <class F>
  void Visit(F& f) {
    f(player);
  }
};
// One message, so every client applies the departure in the same steps (RoomClient.h).
struct PlayerLeft {
  int32_t actor = 0;
  int32_t newMaster = 0;
  template <class F>
  void Visit(F& f) {
    f(actor), f(newMaster);
  }
};
struct MasterChanged {
  int32_t actor = 0;
  template <class F>
  void Visit(F& f) {
    f(actor);
  }
};
struct RoomPropertiesChanged {
  PropertyTable changed;
  template <class F>
  void Visit(F& f) {
    f(changed);
  }
};
struct RoomFlagChanged {
  RoomFlag flag = RoomFlag::Open;
  bool value = true;
  template <class F>
  void Visit(F& f) {
    f(flag), f(value);
  }
};
struct PlayerPropertiesChanged {
  int32_t actor = 0;
  PropertyTable changed;
  template <class F>
  void Visit(F& f) {
    f(actor), f(changed);
  }
};
struct Instantiated {
  int32_t viewId = 0;
  int32_t owner = 0;
  int32_t creator = 0;
  std::string templateName;
  Vec3 position{};
  Quat rotation = kIdentity;
  int32_t group = 0;
  ValueList data;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(owner), f(creator), f(templateName), f(position), f(rotation), f(group), f(data);
  }
};
struct Destroyed {
  int32_t viewId = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId);
  }
};
struct OwnershipRequested {
  int32_t viewId = 0;
  int32_t requester = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(requester);
  }
};
struct OwnerChanged {
  int32_t viewId = 0;
  int32_t owner = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(owner);
  }
};
struct RpcEvent {
  int32_t viewId = 0;
  std::string method;
  ValueList args;
  int32_t sender = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(method), f(args), f(sender);
  }
};
struct StreamEvent {
  int32_t viewId = 0;
  uint32_t sequence = 0;
  ValueList values;
  int32_t sender = 0;
  template <class F>
  void Visit(F& f) {
    f(viewId), f(sequence), f(values), f(sender);
  }
};
struct LevelLoad {
  int32_t buildIndex = 0;
  template <class F>
  void Visit(F& f) {
    f(buildIndex);
  }
};
struct Pong {
  uint32_t time = 0;
  template <class F>
  void Visit(F& f) {
    f(time);
  }
};
// A request the server refused (a property write by someone who may not, for instance).
struct Refused {
  std::string message;
  template <class F>
  void Visit(F& f) {
    f(message);
  }
};
// Sent just before the server closes the connection.
struct Kick {
  DisconnectCause cause = DisconnectCause::DisconnectByServerLogic;
  std::string message;
  template <class F>
  void Visit(F& f) {
    f(cause), f(message);
  }
};
struct ChatWelcome {
  CUMBRE_EMPTY_VISIT
};
struct ChatSubscribed {
  std::string channel;
  template <class F>
  void Visit(F& f) {
    f(channel);
  }
};
struct ChatMessages {
  std::string channel;
  std::vector<std::string> senders;
  std::vector<std::string> messages;
  template <class F>
  void Visit(F& f) {
    f(channel), f(senders), f(messages);
  }
};

}  // namespace msg

#undef CUMBRE_EMPTY_VISIT

// The alternative index is the message's type on the wire, so new messages go at the end.
using Message = std::variant<
    msg::Hello, msg::JoinLobby, msg::LeaveLobby, msg::JoinRandom, msg::CreateRoom, msg::JoinRoom,
    msg::LeaveRoom, msg::SetRoomProperties, msg::SetRoomFlag, msg::SetPlayerProperties,
    msg::SetMasterClient, msg::Instantiate, msg::Destroy, msg::RequestOwnership,
    msg::TransferOwnership, msg::Rpc, msg::Stream, msg::LoadLevel, msg::Ping, msg::ChatHello,
    msg::ChatSubscribe, msg::ChatUnsubscribe, msg::ChatPublish, msg::ChatSetStatus, msg::Welcome,
    msg::LobbyJoined, msg::LobbyStats, msg::RoomList, msg::RoomJoined, msg::OperationFailed,
    msg::PlayerJoined, msg::PlayerLeft, msg::MasterChanged, msg::RoomPropertiesChanged,
    msg::RoomFlagChanged, msg::PlayerPropertiesChanged, msg::Instantiated, msg::Destroyed,
    msg::OwnershipRequested, msg::OwnerChanged, msg::RpcEvent, msg::StreamEvent, msg::LevelLoad,
    msg::Pong, msg::Refused, msg::Kick, msg::ChatWelcome, msg::ChatSubscribed, msg::ChatMessages>;

using Bytes = std::vector<uint8_t>;

// One encoded message.
Bytes EncodeMessage(const Message& message);

// Packs messages into datagrams of at most the size and count limits, keeping their order.
class DatagramBuilder {
 public:
  void Add(const Message& message);
  void AddEncoded(const Bytes& encoded);
  bool Empty() const { return datagrams_.empty(); }
  // The finished datagrams; the builder is empty afterwards.
  std::vector<Bytes> Take();

 private:
  std::vector<Bytes> datagrams_;
  size_t countInLast_ = 0;
};

struct DecodeResult {
  std::vector<Message> messages;
  std::string error;  // empty when the whole datagram decoded
  bool ok() const { return error.empty(); }
};

// Decodes a whole datagram with bounds and type checks. Any fault rejects the whole datagram.
DecodeResult DecodeDatagram(std::span<const uint8_t> datagram);

// The message's name for logs.
std::string_view MessageName(const Message& message);

}  // namespace engine::net
