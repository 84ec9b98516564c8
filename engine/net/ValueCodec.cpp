/*
 * Turns a Value into msgpack bytes and an unpacked msgpack object back into a Value. Packing
 * visits the value's storage and appends to one buffer, going through PackValue again for list
 * elements. Reading switches on the object's kind, hands ext values to ReadExt and calls itself
 * for list elements. A failed read sets the error text and leaves the output value as it was,
 * since it is assigned only once everything has been checked.
 */
#include "engine/net/ValueCodec.h"

#include <fmt/format.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/net/Limits.h"

namespace engine::net {

namespace {

template <size_t N>
void PackFloats(msgpack::packer<msgpack::sbuffer>& pk, int8_t type, const std::array<float, N>& f) {
  // Shifting, not copying memory, fixes the byte order on any host: 1.0f has the bits 0x3f800000
  // and becomes 00 00 80 3f.
  std::array<char, N * 4> bytes;
  for (size_t i = 0; i < N; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &f[i], 4);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
  }
  pk.pack_ext(bytes.size(), type);
  pk.pack_ext_body(bytes.data(), bytes.size());
}

// Returns false so that a caller can set the error and fail in one return statement.
bool NotFinite(std::string& error) {
  error = "a number that is not finite (NaN or infinity)";
  return false;
}

template <size_t N>
bool ReadFloats(const msgpack::object_ext& ext, std::array<float, N>& f, std::string& error) {
  // The size must match exactly before a byte is read: a Vec3 needs 12, so 8 or 16 bytes under its
  // type are refused.
  if (ext.size != N * 4) {
    error = fmt::format("bad ext value (type {}, {} bytes)", ext.type(), ext.size);
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(ext.data());
  for (size_t i = 0; i < N; ++i) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(p[i * 4 + b]) << (8 * b);
    std::memcpy(&f[i], &bits, 4);
    if (!std::isfinite(f[i])) return NotFinite(error);
  }
  return true;
}

// The packer writes whole-valued floats as integers, which would change a value's kind.
void PackFloat32(msgpack::sbuffer& buffer, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  // Marker 0xca is msgpack's float32, followed by the bits with the high byte first, unlike the
  // ext floats: 1.0f becomes ca 3f 80 00 00.
  const char bytes[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
                         static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                         static_cast<char>(bits)};
  buffer.write(bytes, sizeof bytes);
}

struct ValuePacker {
  msgpack::sbuffer& buffer;
  // Writes straight into the same buffer as PackFloat32, so the two can alternate. It must stay
  // declared after the buffer it is initialised from.
  msgpack::packer<msgpack::sbuffer> pk{buffer};
  void operator()(std::monostate) { pk.pack_nil(); }
  void operator()(bool v) { v ? pk.pack_true() : pk.pack_false(); }
  void operator()(int32_t v) { pk.pack_int32(v); }
  void operator()(float v) { PackFloat32(buffer, v); }
  void operator()(const std::string& v) { pk.pack(v); }
  void operator()(const Vec2& v) { PackFloats<2>(pk, kExtVec2, {v.x, v.y}); }
  void operator()(const Vec3& v) { PackFloats<3>(pk, kExtVec3, {v.x, v.y, v.z}); }
  void operator()(const Quat& v) { PackFloats<4>(pk, kExtQuat, {v.w, v.x, v.y, v.z}); }
  void operator()(const ValueList& list) {
    // The header announces the element count, so exactly that many values must follow it.
    pk.pack_array(static_cast<uint32_t>(list.size()));
    for (const Value& v : list) PackValue(buffer, v);
  }
};

bool ReadExt(const msgpack::object_ext& ext, Value& out, std::string& error) {
  if (ext.type() == kExtVec2) {
    std::array<float, 2> f;
    if (!ReadFloats(ext, f, error)) return false;
    out = Value(Vec2(f[0], f[1]));
  } else if (ext.type() == kExtVec3) {
    std::array<float, 3> f;
    if (!ReadFloats(ext, f, error)) return false;
    out = Value(Vec3(f[0], f[1], f[2]));
  } else if (ext.type() == kExtQuat) {
    std::array<float, 4> f;
    if (!ReadFloats(ext, f, error)) return false;
    out = Value(Quat(f[0], f[1], f[2], f[3]));
  } else {
    error = fmt::format("bad ext value (type {}, {} bytes)", ext.type(), ext.size);
    return false;
  }
  return true;
}

}  // namespace

void PackValue(msgpack::sbuffer& buffer, const Value& value) {
  std::visit(ValuePacker{buffer}, value.storage());
}

// The depth is the number of lists around this object, 0 at the top. A list is refused at
// kMaxValueDepth, while a plain value inside the deepest permitted list still passes.
bool ReadValue(const msgpack::object& obj, Value& out, std::string& error, size_t depth) {
  switch (obj.type) {
    case msgpack::type::NIL:
      out = Value();
      return true;
    case msgpack::type::BOOLEAN:
      out = Value(obj.via.boolean);
      return true;
    case msgpack::type::POSITIVE_INTEGER:
      // Compared before narrowing: 2147483648 leaves the switch for the shared error below instead
      // of wrapping to a negative number.
      if (obj.via.u64 > static_cast<uint64_t>(INT32_MAX)) break;
      out = Value(static_cast<int32_t>(obj.via.u64));
      return true;
    case msgpack::type::NEGATIVE_INTEGER:
      if (obj.via.i64 < INT32_MIN) break;
      out = Value(static_cast<int32_t>(obj.via.i64));
      return true;
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: {
      // A float64 beyond the float range would narrow to infinity.
      bool inRange = std::isfinite(obj.via.f64) && std::abs(obj.via.f64) <= FLT_MAX;
      if (!inRange) return NotFinite(error);
      out = Value(static_cast<float>(obj.via.f64));
      return true;
    }
    case msgpack::type::STR:
      if (obj.via.str.size > kMaxTextLength) break;
      out = Value(std::string(obj.via.str.ptr, obj.via.str.size));
      return true;
    case msgpack::type::EXT:
      return ReadExt(obj.via.ext, out, error);
    case msgpack::type::ARRAY: {
      if (depth >= kMaxValueDepth || obj.via.array.size > kMaxListLength) break;
      // Sized only after the length check, and filled locally, so one bad element discards the
      // whole list.
      ValueList list(obj.via.array.size);
      for (uint32_t i = 0; i < obj.via.array.size; ++i) {
        if (!ReadValue(obj.via.array.ptr[i], list[i], error, depth + 1)) return false;
      }
      out = Value(std::move(list));
      return true;
    }
    default:
      break;
  }
  error = fmt::format("value of msgpack kind {} out of bounds or not allowed",
                      static_cast<int>(obj.type));
  return false;
}

}  // namespace engine::net
