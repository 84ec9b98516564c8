/*
 * Turns JSON scene values into C++ field values and maps object and component pointers from an
 * original hierarchy to its copy. Loaders check the JSON type before converting and report a
 * mismatch through ctx.Fail, which throws, so the code after a check can rely on it and there is
 * no error result to test. Vectors, rotations and colours in list form share LoadVector, while the
 * field_data functions serve the template codecs in the header, which pass in their type's limits
 * or name table. Those codecs also push the path parts that FieldPath joins for error messages.
 */
#include "engine/core/Fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace engine {

namespace {

template <int N>
glm::vec<N, float> LoadVector(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != N) ctx.Fail(fmt::format("expected a list of {} numbers", N));
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) ctx.Fail(fmt::format("expected a list of {} numbers", N));
    v[i] = j[i].get<float>();
  }
  return v;
}

// Reads two hex digits starting at `at`, the high one first, and scales the byte to 0..1: "80"
// gives 8, then 8 * 16 + 0 = 128, then 128 / 255, about 0.502. The caller must have checked that
// both characters exist.
float HexByte(std::string_view text, size_t at, LoadContext& ctx) {
  unsigned value = 0;
  for (size_t i = at; i < at + 2; ++i) {
    const char c = text[i];
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value |= c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      value |= c - 'A' + 10;
    } else {
      ctx.Fail("a colour in hex is #rrggbb or #rrggbbaa");
    }
  }
  return value / 255.0f;
}

}  // namespace

void FieldCodec<bool>::Load(const nlohmann::json& j, bool& out, LoadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail("expected true or false");
  out = j.get<bool>();
}

void FieldCodec<std::string>::Load(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a string");
  out = j.get<std::string>();
}

void FieldCodec<Vec2>::Load(const nlohmann::json& j, Vec2& out, LoadContext& ctx) {
  out = LoadVector<2>(j, ctx);
}

void FieldCodec<Vec3>::Load(const nlohmann::json& j, Vec3& out, LoadContext& ctx) {
  out = LoadVector<3>(j, ctx);
}

void FieldCodec<Vec4>::Load(const nlohmann::json& j, Vec4& out, LoadContext& ctx) {
  out = LoadVector<4>(j, ctx);
}

void FieldCodec<Quat>::Load(const nlohmann::json& j, Quat& out, LoadContext& ctx) {
  out = FromEuler(LoadVector<3>(j, ctx));
}

void FieldCodec<Color>::Load(const nlohmann::json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string text = j.get<std::string>();
    // The length check comes first because HexByte indexes the text without a bounds check of its
    // own.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
      ctx.Fail("a colour in hex is #rrggbb or #rrggbbaa");
    }
    out = {HexByte(text, 1, ctx), HexByte(text, 3, ctx), HexByte(text, 5, ctx),
           text.size() == 9 ? HexByte(text, 7, ctx) : 1.0f};
    return;
  }
  // Three numbers make an opaque colour. Anything else that is not a string goes on to the
  // four-number reader, so a list of the wrong length is reported as needing 4.
  if (j.is_array() && j.size() == 3) {
    const Vec3 v = LoadVector<3>(j, ctx);
    out = {v.x, v.y, v.z, 1};
    return;
  }
  const Vec4 v = LoadVector<4>(j, ctx);
  out = {v.x, v.y, v.z, v.w};
}

void FieldCodec<AnimationCurve>::Load(const nlohmann::json& j, AnimationCurve& out,
                                      LoadContext& ctx) {
  if (j.is_string()) {
    const std::string name = j.get<std::string>();
    // The cast from void is valid because the asset was asked for under the same type; a missing
    // asset stays null through it.
    auto curve = std::static_pointer_cast<const AnimationCurve>(
        ctx.ShareAsset(typeid(AnimationCurve), name));
    if (!curve) ctx.Fail("unknown curve '" + name + "'");
    out = *curve;
    return;
  }
  try {
    out = AnimationCurve::FromJson(j, ctx.Where());
  } catch (const std::runtime_error& e) {
    throw SceneError(e.what());  // the curve reader's message already says where
  }
}

namespace field_data {

namespace {

[[noreturn]] void OutOfRange(const nlohmann::json& j, LoadContext& ctx) {
  ctx.Fail("the integer " + j.dump() + " is out of range");
}

}  // namespace

int64_t Signed(const nlohmann::json& j, int64_t min, int64_t max, LoadContext& ctx) {
  if (!j.is_number_integer()) ctx.Fail("expected an integer");
  // A large unsigned number must be caught before the signed read, where 18446744073709551615
  // would turn into -1 and pass the range check. The cast of `max` relies on it not being
  // negative.
  if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(max)) OutOfRange(j, ctx);
  const int64_t value = j.get<int64_t>();
  if (value < min || value > max) OutOfRange(j, ctx);
  return value;
}

uint64_t Unsigned(const nlohmann::json& j, uint64_t max, LoadContext& ctx) {
  if (!j.is_number_integer()) ctx.Fail("expected an integer");
  // A negative number must be caught before the unsigned read, where -1 would become the largest
  // uint64_t and pass when `max` is that same value.
  if (!j.is_number_unsigned() && j.get<int64_t>() < 0) OutOfRange(j, ctx);
  const uint64_t value = j.get<uint64_t>();
  if (value > max) OutOfRange(j, ctx);
  return value;
}

double Number(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  return j.get<double>();
}

// `known` grows as the search goes, so it is complete only when no name matched, which is when the
// message needs it. For an enum without names a string falls through to the integer check and
// fails there.
int Enum(const nlohmann::json& j, std::span<const std::pair<std::string_view, int>> names,
         bool named, LoadContext& ctx) {
  if (named && j.is_string()) {
    const std::string name = j.get<std::string>();
    std::string known;
    for (const auto& [n, v] : names) {
      if (n == name) return v;
      known += (known.empty() ? "" : ", ") + std::string(n);
    }
    ctx.Fail("unknown value '" + name + "' (one of: " + known + ")");
  }
  if (!j.is_number_integer())
    ctx.Fail(named ? "expected a name or an integer enum value" : "expected an integer enum value");
  return j.get<int>();
}

size_t ListSize(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list");
  return j.size();
}

// `index` must be below ListSize, as nothing is checked here; the reference points into `j`.
const nlohmann::json& ListEntry(const nlohmann::json& j, size_t index) {
  return j[index];
}

void ForEachField(const nlohmann::json& j, LoadContext& ctx,
                  const std::function<void(const std::string&, const nlohmann::json&)>& field) {
  if (!j.is_object()) ctx.Fail("expected an object with the record's fields");
  for (const auto& [key, value] : j.items()) field(key, value);
}

std::optional<std::string> AssetName(const nlohmann::json& j, std::string_view kind,
                                     LoadContext& ctx) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_string()) ctx.Fail("expected the " + std::string(kind) + "'s name or null");
  return j.get<std::string>();
}

}  // namespace field_data

std::string LoadContext::FieldPath() const {
  std::string path;
  for (const auto& part : fieldPath_) {
    // A dot goes before a part unless it is the first or an index: "grid", "[1]", "[0]" gives
    // "grid[1][0]".
    if (!path.empty() && !part.starts_with('[')) path += '.';
    path += part;
  }
  return path;
}

std::string LoadContext::IndexPart(size_t index) {
  return fmt::format("[{}]", index);
}

Object* CloneMap::MapObject(Object* original) const {
  if (!original) return nullptr;
  auto it = objects.find(original);
  return it == objects.end() ? original : it->second;
}

// The copy must already hold its components, in the same order within each type, or the wrong one
// or null comes back.
Component* CloneMap::MapComponent(Component* original) const {
  if (!original) return nullptr;
  auto it = objects.find(&original->object());
  if (it == objects.end()) return original;
  const auto& from = original->object().components();
  const auto& to = it->second->components();
  // Same type and the same rank among components of that type.
  int rank = 0;
  for (const auto& c : from) {
    if (c.get() == original) break;
    if (TypeOf(*c) == TypeOf(*original)) ++rank;
  }
  for (const auto& c : to) {
    // `rank` drops only on a type match. For the second Light in Light, Camera, Light it starts at
    // 1: the first Light lowers it to 0, Camera leaves it alone, and the last Light is returned.
    if (TypeOf(*c) == TypeOf(*original) && rank-- == 0) return c.get();
  }
  return nullptr;
}

}  // namespace engine
