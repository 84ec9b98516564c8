#pragma once
// What one client can make the server keep. Each default sits far above what an honest game of
// this kind reaches and far below what would let one peer hurt the others; `cumbre-server`
// flags change them. A request beyond a limit is refused with a log line naming the peer, and
// everything the server already keeps stays as it was.
#include <cstddef>

#include "engine/net/Limits.h"

namespace server {

// A property table must fit one message of a late joiner's snapshot beside the room's header.
inline constexpr size_t kMaxPropertyTableBytesSetting = engine::net::kMaxRequestBytes - 1024;

struct Limits {
  // Encoded bytes of one player's property table, and of the room's. The game's own tables (a
  // weapon, an outfit, a score; the mode, the map, the round) take tens of bytes; at 16 KB even a
  // full room of 255 players is a snapshot of about 4 MB, sent once to each late joiner.
  size_t propertyTableBytes = 16 * 1024;
  // Encoded bytes of the properties one room shows in the lobby's list (its lobby keys). A map,
  // a mode and a few flags take tens of bytes; every lobby peer receives this for every listed
  // room on each change, so it stays small.
  size_t listedPropertyBytes = 1024;
  // Buffered remote calls a room keeps for its late joiners, and how many of them one player
  // may leave there. The game buffers one call per object state change that newcomers must
  // see (an outfit, a lever); a few per player.
  size_t bufferedCallsPerRoom = 1000;
  size_t bufferedCallsPerPlayer = 250;
  // Encoded bytes of everything a late joiner is replayed: the live instantiations and the
  // buffered calls. An honest room replays a few kilobytes.
  size_t replayBytesPerRoom = 1024 * 1024;
  // Rooms one connection may create over its life. A player hosting a new match every minute
  // for an hour and a half creates 100; each creation updates the list of every lobby peer.
  size_t roomsCreatedPerPeer = 100;
  // Chat channels one user is subscribed to at once (the game uses one or two).
  size_t chatChannelsPerUser = 32;
  // Bytes (senders and texts) of the chat history the whole service keeps; beyond it, new messages
  // still reach the subscribers but are not kept for later ones. 100 lines of 1 KB in 160 channels.
  size_t chatHistoryBytes = 16 * 1024 * 1024;
  // Rooms one server publishes in a shared lobby directory, and reads from each other server.
  // Every server reads every other's list at each heartbeat: 10,000 rooms of at most a kilobyte
  // of listed properties is the most one server makes the others read.
  size_t directoryRoomsPerServer = 10000;
  // With a reconnection window, the bytes of a room's messages kept for one player until its
  // client acknowledges them (every second) or rejoins. A room of 8 at 20 calls a second sends
  // one player about 8 KB a second, so this holds the half minute of a drop noticed late and a
  // rejoin; a seat whose missed messages outgrow it cannot be taken back.
  size_t missedBytesPerPlayer = 256 * 1024;
  // Voice one player may send, in bytes a second, each frame counted as its encoded bytes plus
  // kVoiceFrameCost: 4,000 is 32 kbit/s, which the client's 16 kbit/s voice (about 60 counted
  // bytes a frame, 50 frames a second) stays well inside. A player may run this far ahead at
  // once (half a second), which absorbs a burst after a stall. Frames past it are dropped.
  size_t voiceBytesPerSecond = 4000;
  size_t voiceBurstBytes = 2000;
};

// What a voice frame costs beyond its own bytes, so a flood of tiny frames is bounded too.
inline constexpr size_t kVoiceFrameCost = 20;

}  // namespace server
