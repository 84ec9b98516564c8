#pragma once
// Size limits of everything a peer may send. A message over any of them is malformed.
#include <cstddef>
#include <cstdint>
#include <limits>

namespace engine::net {

inline constexpr size_t kMaxDatagramBytes = 32 * 1024;
// What the server adds to a request when it relays it: the sender and owner of an instantiation,
// the sender of a call or stream update, the user id of a chat message. A request (a message
// from client to server) is at most kMaxRequestBytes, so what is relayed from it always fits a
// datagram.
inline constexpr size_t kRelayHeadroom = 256;
inline constexpr size_t kMaxRequestBytes = kMaxDatagramBytes - kRelayHeadroom;
inline constexpr size_t kMaxMessagesPerDatagram = 256;
// What one ENet peer may have received and not yet handed over (out of order or not yet taken);
// past it ENet leaves packets unacknowledged and the sender resends them later. The server takes
// in everything that arrived on every pass, and a client sends a few datagrams a frame...
inline constexpr size_t kServerWaitingBytes = 8 * kMaxDatagramBytes;
// ...while a client may be sent a whole room (its join snapshot) at once.
inline constexpr size_t kClientWaitingBytes = 32 * kMaxDatagramBytes;
// Nicknames, room names, template and method names, property keys, channel names.
inline constexpr size_t kMaxNameLength = 64;
// String values, chat texts and messages to the user.
inline constexpr size_t kMaxTextLength = 1024;
// How much of a peer's text a reply or a log line quotes.
inline constexpr size_t kMaxQuotedLength = 64;
inline constexpr size_t kMaxListLength = 256;
// Bytes of one encoded voice frame (20 ms): 64 kbit/s, four times what the encoder is set to, so
// a frame the encoder spends more on still fits. The server bounds the rate (server/Limits.h).
inline constexpr size_t kMaxVoiceFrameBytes = 160;
inline constexpr size_t kMaxValueDepth = 8;
inline constexpr size_t kMaxProperties = 64;
// A room never holds more players than this, also when its maximum is 0 (no limit of its own).
inline constexpr int kMaxPlayersPerRoom = 255;
// The lobby lists at most this many rooms, the fullest open ones first.
inline constexpr size_t kMaxListedRooms = 200;
// View ids: a player owns [actor * kViewsPerActor + 1, actor * kViewsPerActor + kViewsPerActor -
// 1]; ids below kViewsPerActor belong to the scene and are controlled by the master client.
inline constexpr int kViewsPerActor = 1000;
// The highest actor number: the whole view-id range of every actor up to it fits an int32. A room
// that has handed out every number up to it goes on with the lowest number that neither a player
// nor a view of the room holds, and refuses joiners when there is none.
inline constexpr int32_t kMaxActor =
    (std::numeric_limits<int32_t>::max() - (kViewsPerActor - 1)) / kViewsPerActor;

// True when `viewId` is one of the ids `actor` creates objects with (worked out without overflow
// for any actor number).
inline constexpr bool IsViewIdOf(int32_t actor, int32_t viewId) {
  const int64_t first = int64_t{actor} * kViewsPerActor;
  return actor > 0 && viewId > first && viewId < first + kViewsPerActor;
}

}  // namespace engine::net
