#pragma once
// Animation curves: keyed values over time with cubic Hermite segments, as scenes and assets
// describe easings, knock-back strengths, shakes and roll-off.
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  // Slopes (value per unit of time) arriving at and leaving the key.
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

// What the curve does before its first key and after its last one.
enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line through (t0, v0) and (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // A flat line at `value` from t0 to t1.
  static AnimationCurve Constant(float t0, float t1, float value);
  // Reads {"keys": [[t, v], [t, v, in, out] or {"time", "value", "in", "out"}...],
  // "preWrap": "clamp" | "loop" | "pingpong", "postWrap": ...}. Throws std::runtime_error naming
  // `where` and the offending field.
  static AnimationCurve FromJson(const nlohmann::json& json, std::string_view where);

  // 0 for an empty curve, the key's value for a single key.
  float Evaluate(float t) const;

  // Inserts in time order and returns the key's index; a key at an existing time replaces it.
  size_t AddKey(Keyframe key);
  size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
  // Replaces the key at `index` and returns its index once re-sorted; throws std::out_of_range
  // when there is no such key.
  size_t SetKey(size_t index, Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  // Times of the first and last keys; 0 for an empty curve.
  float FirstTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float LastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  WrapMode preWrap = WrapMode::Clamp;
  WrapMode postWrap = WrapMode::Clamp;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
