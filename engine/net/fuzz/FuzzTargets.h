#pragma once
// Fuzz entry points, one per decoder of outside input. Each takes any bytes, must never crash,
// hang or leak, and traps when a decoded value does not survive a second encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/Protocol.h"

namespace engine::net::fuzz {

// A datagram from a peer (every protocol message).
int Fuzz_datagram(const uint8_t* data, size_t size);
// One loosely typed value.
int Fuzz_value(const uint8_t* data, size_t size);
// A region settings file.
int Fuzz_region_settings(const uint8_t* data, size_t size);
// What a server sends a room client that is joining a room and listing the lobby: datagrams,
// each after its length in two bytes (big-endian), so the parts of a join snapshot or of a
// room list come together as on the wire.
int Fuzz_room_client(const uint8_t* data, size_t size);

// Datagrams in the input form of Fuzz_room_client.
Bytes FrameDatagrams(const std::vector<Bytes>& datagrams);

}  // namespace engine::net::fuzz
