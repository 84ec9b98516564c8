#pragma once
// Size limits of everything a peer may send. A message over any of them is malformed.
#include <cstddef>

namespace engine::net {

inline constexpr size_t kMaxDatagramBytes = 32 * 1024;
// What the server adds to a request when it relays it: the sender and owner of an instantiation,
// the sender of a call or stream update, the user id of a chat message. A request (a message
// from client to server) is at most kMaxRequestBytes, so what is relayed from it always fits a
// datagram.
inline constexpr size_t kRelayHeadroom = 256;
inline constexpr size_t kMaxRequestBytes = kMaxDatagramBytes - kRelayHeadroom;
inline constexpr size_t kMaxMessagesPerDatagram = 256;
// Nicknames, room names, template and method names, property keys, channel names.
inline constexpr size_t kMaxNameLength = 64;
// String values, chat texts and messages to the user.
inline constexpr size_t kMaxTextLength = 1024;
// How much of a peer's text a reply or a log line quotes.
inline constexpr size_t kMaxQuotedLength = 64;
inline constexpr size_t kMaxListLength = 256;
inline constexpr size_t kMaxValueDepth = 8;
inline constexpr size_t kMaxProperties = 64;
// A room never holds more players than this, also when its maximum is 0 (no limit of its own).
inline constexpr int kMaxPlayersPerRoom = 255;
// The lobby lists at most this many rooms, the fullest open ones first.
inline constexpr size_t kMaxListedRooms = 200;
// View ids: a player owns [actor * kViewsPerActor + 1, actor * kViewsPerActor + kViewsPerActor -
// 1]; ids below kViewsPerActor belong to the scene and are controlled by the master client.
inline constexpr int kViewsPerActor = 1000;

}  // namespace engine::net
