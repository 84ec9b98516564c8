#pragma once
// A loosely typed value: constant arguments of scene-wired calls, remote-call arguments and
// property tables. Accessors never throw: a value of another kind reads as the fallback.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Value;
using ValueList = std::vector<Value>;
using PropertyTable = std::map<std::string, Value>;

class Value {
 public:
  using Storage =
      std::variant<std::monostate, bool, int32_t, float, std::string, Vec2, Vec3, Quat, ValueList>;
  enum class Kind { Nil, Bool, Int, Float, String, Vec2, Vec3, Quat, List };

  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int32_t v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(static_cast<float>(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Vec2 v) : v_(v) {}
  Value(Vec3 v) : v_(v) {}
  Value(Quat v) : v_(v) {}
  Value(ValueList v) : v_(std::move(v)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsNil() const { return kind() == Kind::Nil; }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }

  bool AsBool(bool fallback = false) const { return Get<bool>(fallback); }
  // Integers read from floats truncate; a float that is not finite or whose integer part does
  // not fit reads as the fallback. Floats read from integers convert.
  int32_t AsInt(int32_t fallback = 0) const;
  float AsFloat(float fallback = 0) const;
  const std::string& AsString() const;
  Vec2 AsVec2(Vec2 fallback = {}) const { return Get<Vec2>(fallback); }
  Vec3 AsVec3(Vec3 fallback = {}) const { return Get<Vec3>(fallback); }
  Quat AsQuat(Quat fallback = kIdentity) const { return Get<Quat>(fallback); }
  const ValueList& AsList() const;

  const Storage& storage() const { return v_; }
  bool operator==(const Value&) const = default;

  // A short readable form for logs and event records.
  std::string ToString() const;

 private:
  template <class T>
  T Get(T fallback) const {
    const T* p = std::get_if<T>(&v_);
    return p ? *p : fallback;
  }
  Storage v_;
};

}  // namespace engine
