/*
 * Reads a Value as a number, string or list, and prints it. A kind that does not fit yields the
 * caller's fallback or a shared empty object instead of an error, while ints and floats convert
 * into each other.
 */
#include "engine/core/Value.h"

#include <fmt/format.h>

#include "engine/core/Rounding.h"

namespace engine {

int32_t Value::AsInt(int32_t fallback) const {
  if (auto p = std::get_if<int32_t>(&v_)) return *p;
  if (auto p = std::get_if<float>(&v_)) return TruncateToInt32(*p).value_or(fallback);
  return fallback;
}

float Value::AsFloat(float fallback) const {
  if (auto p = std::get_if<float>(&v_)) return *p;
  // Above 2^24 not every integer has a float: 16777217 reads as 16777216.
  if (auto p = std::get_if<int32_t>(&v_)) return static_cast<float>(*p);
  return fallback;
}

const std::string& Value::AsString() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string kEmpty;
  auto p = std::get_if<std::string>(&v_);
  return p ? *p : kEmpty;
}

const ValueList& Value::AsList() const {
  static const ValueList kEmpty;
  auto p = std::get_if<ValueList>(&v_);
  return p ? *p : kEmpty;
}

std::string Value::ToString() const {
  struct Printer {
    std::string operator()(std::monostate) const { return "nil"; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int32_t v) const { return fmt::format("{}", v); }
    std::string operator()(float v) const { return fmt::format("{}", v); }
    // The quotes tell the string "1" from the integer 1 in a log.
    std::string operator()(const std::string& v) const { return fmt::format("\"{}\"", v); }
    std::string operator()(Vec2 v) const { return fmt::format("({}, {})", v.x, v.y); }
    std::string operator()(Vec3 v) const { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
    std::string operator()(Quat q) const {
      return fmt::format("quat({}, {}, {}, {})", q.w, q.x, q.y, q.z);
    }
    std::string operator()(const ValueList& list) const {
      std::string out = "[";
      // Nested lists print through the same function, so a list holding 1 and the list [2, 3]
      // gives [1, [2, 3]].
      for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i].ToString();
      return out + "]";
    }
  };
  return std::visit(Printer{}, v_);
}

}  // namespace engine
