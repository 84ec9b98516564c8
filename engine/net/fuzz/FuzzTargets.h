#pragma once
// Fuzz entry points, one per decoder of outside input. Each takes any bytes, must never crash,
// hang or leak, and traps when a decoded value does not survive a second encoding unchanged.
#include <cstddef>
#include <cstdint>

namespace engine::net::fuzz {

// A datagram from a peer (every protocol message).
int Fuzz_datagram(const uint8_t* data, size_t size);
// One loosely typed value.
int Fuzz_value(const uint8_t* data, size_t size);
// A region settings file.
int Fuzz_region_settings(const uint8_t* data, size_t size);

}  // namespace engine::net::fuzz
