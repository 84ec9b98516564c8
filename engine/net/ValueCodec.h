#pragma once
// Loosely typed values on the wire. nil, bool, int (32-bit), float (32-bit), string and list use
// the plain msgpack kinds; vectors and rotations are msgpack ext values of little-endian floats:
// type 1 = Vec2 (x, y), type 2 = Vec3 (x, y, z), type 3 = Quat (w, x, y, z). A float is always
// written as float32, also when it holds a whole number, so it never arrives as an int. Every
// float read, alone or inside a vector or rotation, must be finite: NaN and infinity are refused.
#include <msgpack.hpp>
#include <string>

#include "engine/core/Value.h"

namespace engine::net {

inline constexpr int8_t kExtVec2 = 1;
inline constexpr int8_t kExtVec3 = 2;
inline constexpr int8_t kExtQuat = 3;

void PackValue(msgpack::sbuffer& buffer, const Value& value);

// Reads a value with bounds, type and finite-number checks; on failure returns false and says
// why in `error`.
bool ReadValue(const msgpack::object& obj, Value& out, std::string& error, size_t depth = 0);

}  // namespace engine::net
