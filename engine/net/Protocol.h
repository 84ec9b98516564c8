#pragma once
// The wire protocol between room clients, chat clients and the server.
// docs/protocol.md describes every message, limit and sequence of it; keep the two in step.
//
// A datagram is a sequence of at most kMaxMessagesPerDatagram msgpack arrays, one per message,
// and at most kMaxDatagramBytes long. A message is [type, field, field, ...] with the fields of
// its struct below in the order its Visit names them. Values are encoded as ValueCodec.h says.
// A request (client to server) is at most kMaxRequestBytes encoded, so that what the server
// relays from it fits a datagram; what the server sends that could outgrow one message (the
// join snapshot, the room list, chat history) goes in several.
// The reliable channel carries everything except state streams, which ride the unreliable
// (sequenced) channel, and voice frames, which ride an unreliable channel of their own so that
// neither kind of update makes the other look stale.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/net/DisconnectCause.h"
#include "engine/net/Limits.h"

namespace engine::net {

inline constexpr uint32_t kProtocolVersion = 5;

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1, Voice = 2 };
inline constexpr int kChannelCount = 3;

// The channel a transport's channel number names; channels past the last count as unreliable.
inline constexpr Channel ChannelOfNumber(int number) {
  return number == 0 ? Channel::Reliable : number == 2 ? Channel::Voice : Channel::Unreliable;
}

using Bytes = std::vector<uint8_t>;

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
enum class Operation : uint8_t { CreateRoom, JoinRoom, JoinRandom, Other, RejoinRoom };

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
  // Rooms of this server only: the client's second look after a redirect found its room full.
  bool thisServerOnly = false;
  template <class F>
  void Visit(F& f) {
    f(expected), f(createIfNone), f(roomName), f(options), f(thisServerOnly);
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

// Client to server: one encoded voice frame of the sender's microphone, on the voice channel.
// `sequence` counts the sender's frames (1, 2, 3, ...; it may wrap).
struct VoiceFrame {
  uint32_t sequence = 0;
  Bytes frame;  // 1..kMaxVoiceFrameBytes
  template <class F>
  void Visit(F& f) {
    f(sequence), f(frame);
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
// The lobby's room list, in as many parts as it needs: `more` says another part follows, and
// the list is whole with the part that has it false.
struct RoomList {
  std::vector<RoomInfo> rooms;
  bool more = false;
  template <class F>
  void Visit(F& f) {
    f(rooms), f(more);
  }
};
// The room as it is when the receiver enters it. `players` holds the first of `playerCount`
// players; the others follow in RoomPlayers messages, and the receiver is in the room once it
// has them all. The live instantiations and buffered calls follow as Instantiated and RpcEvent
// messages in their original order.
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
  int32_t playerCount = 0;
  template <class F>
  void Visit(F& f) {
    f(created), f(name), f(maxPlayers), f(open), f(visible), f(properties), f(players), f(master),
        f(localActor), f(level), f(playerCount);
  }
};
// More players of the room a RoomJoined announced, in actor order.
struct RoomPlayers {
  std::vector<PlayerInfo> players;
  template <class F>
  void Visit(F& f) {
    f(players);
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
// The room a join asked for lives on another server of the service: the client connects to
// `address` ("host:port") and asks there for `room` by name, reporting the outcome as the
// answer to `operation`.
struct Redirect {
  Operation operation = Operation::JoinRoom;
  std::string address;
  std::string room;
  template <class F>
  void Visit(F& f) {
    f(operation), f(address), f(room);
  }
};
// Client to server: takes back a seat of `room` that a dropped connection left inactive. `received`
// counts the room's messages this client took since its RoomJoined (IsRoomEvent), so the server
// sends the ones after them.
struct RejoinRoom {
  std::string room;
  int32_t actor = 0;
  std::string token;
  uint32_t received = 0;
  template <class F>
  void Visit(F& f) {
    f(room), f(actor), f(token), f(received);
  }
};
// Client to server: the room's messages taken so far, so the server forgets those it kept for a
// rejoin.
struct RoomAck {
  uint32_t received = 0;
  template <class F>
  void Visit(F& f) {
    f(received);
  }
};
// The token that takes the receiver's seat back within `ttlMs` of a dropped connection.
struct RejoinTicket {
  std::string token;
  int32_t ttlMs = 0;
  template <class F>
  void Visit(F& f) {
    f(token), f(ttlMs);
  }
};
// The seat is taken back; the room's messages the client missed follow, in order.
struct RoomRejoined {
  CUMBRE_EMPTY_VISIT
};
// A player's connection dropped (inactive, its seat kept) or came back.
struct PlayerActivity {
  int32_t actor = 0;
  bool active = true;
  template <class F>
  void Visit(F& f) {
    f(actor), f(active);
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

// A voice frame relayed to the other players of the sender's room; the server stamps `sender`.
struct VoiceEvent {
  int32_t sender = 0;
  uint32_t sequence = 0;
  Bytes frame;
  template <class F>
  void Visit(F& f) {
    f(sender), f(sequence), f(frame);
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
    msg::Pong, msg::Refused, msg::Kick, msg::ChatWelcome, msg::ChatSubscribed, msg::ChatMessages,
    msg::RoomPlayers, msg::Redirect, msg::VoiceFrame, msg::VoiceEvent, msg::RejoinRoom,
    msg::RoomAck, msg::RejoinTicket, msg::RoomRejoined, msg::PlayerActivity>;

// The wire type of message struct T: its index in Message.
template <class T, size_t I = 0>
constexpr size_t MessageIndex() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Message>, T>) {
    return I;
  } else {
    return MessageIndex<T, I + 1>();
  }
}

// One encoded message.
Bytes EncodeMessage(const Message& message);

// Encoded bytes of one record, table or string, as it sits inside a message.
size_t EncodedSize(const PlayerInfo& player);
size_t EncodedSize(const RoomInfo& room);
size_t EncodedSize(const PropertyTable& table);
size_t EncodedSize(const std::string& text);

// Splits `items` into runs of at most kMaxListLength whose sizes (by `sizeOf`) add up to at most
// `budget` each, keeping their order; an item larger than the budget goes alone.
template <class T, class Size>
std::vector<std::vector<T>> SplitBySize(const std::vector<T>& items, size_t budget, Size sizeOf) {
  std::vector<std::vector<T>> runs(1);
  size_t used = 0;
  for (const T& item : items) {
    size_t size = sizeOf(item);
    if (!runs.back().empty() && (used + size > budget || runs.back().size() >= kMaxListLength)) {
      runs.emplace_back();
      used = 0;
    }
    runs.back().push_back(item);
    used += size;
  }
  return runs;
}

// Packs messages into datagrams of at most the size and count limits, keeping their order. A
// message that alone is over the size limit is refused with an error in the log.
class DatagramBuilder {
 public:
  bool Add(const Message& message);
  bool AddEncoded(const Bytes& encoded);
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

// Why the server's decoder would reject this message as a request; empty when it would take it.
std::string RequestFault(const Message& message);
// Whether the message is one a client sends to the server.
bool IsRequest(const Message& message);
// Whether the message is one a room sends its players on the reliable channel: the messages a
// client counts from its RoomJoined on, and that a server keeps for a seat's rejoin.
bool IsRoomEvent(const Message& message);
// Whether messages of this wire type are requests: types 0..23, VoiceFrame, RejoinRoom and
// RoomAck.
bool IsRequestType(size_t type);

// The part of a peer's text a reply quotes: LogText cut at kMaxQuotedLength bytes.
std::string QuotePeerText(std::string_view text);

// The message's name for logs.
std::string_view MessageName(const Message& message);

}  // namespace engine::net
