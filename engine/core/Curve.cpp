/*
 * Evaluates keyed curves and reads them from JSON. keys_ stays sorted with no two keys at one
 * time, because the constructor, the loader and SetKey all insert through AddKey; Evaluate relies
 * on this for its binary search and for a nonzero interval between neighbours. Evaluation first
 * brings the time into the keyed range by the wrap mode, then blends the two keys around it. The
 * loader rejects bad input with an error that names the source and the field.
 */
#include "engine/core/Curve.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/MathUtil.h"

namespace engine {

namespace {

using nlohmann::json;

// Loop and PingPong work on the time since the first key, which is then added back. With keys from
// 1 to 3, clamping 5 gives 3.
float WrapTime(float t, float first, float span, WrapMode mode) {
  switch (mode) {
    case WrapMode::Loop:
      return first + Repeat(t - first, span);
    case WrapMode::PingPong:
      return first + PingPong(t - first, span);
    case WrapMode::Clamp:
      break;
  }
  return std::clamp(t, first, first + span);
}

// Cubic Hermite between two keys; the tangents are slopes, so they scale with the interval.
float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float span = b.time - a.time;
  // s runs from 0 at key a to 1 at key b. The division needs a span above zero, which distinct,
  // sorted key times provide.
  const float s = (t - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // For Linear(0, 0, 2, 10) both slopes are 5. At t = 1, s is 0.5 and the four terms are 0 + 1.25
  // + 5 - 1.25, which gives 5, the midpoint of the line.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

// Reads one curve description, naming the file or object and the field in every error.
class CurveReader {
 public:
  // Only a view is kept, so the text passed in must outlive the reader.
  explicit CurveReader(std::string_view where) : where_(where) {}

  [[noreturn]] void Fail(std::string_view field, std::string_view problem) const {
    throw std::runtime_error(fmt::format("{}: curve field '{}' {}", where_, field, problem));
  }

  float Number(const json& j, const std::string& field) const {
    if (!j.is_number()) Fail(field, "must be a number");
    const double v = j.get<double>();
    // The negated comparison also catches NaN, for which <= is false. A value such as 1e39 fits a
    // double but is refused here, since the largest float is about 3.4e38.
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) Fail(field, "is out of range");
    return static_cast<float>(v);
  }

  Keyframe Key(const json& j, const std::string& field) const {
    if (j.is_array()) return KeyFromArray(j, field);
    if (j.is_object()) return KeyFromObject(j, field);
    Fail(field, "must be [time, value], [time, value, in, out] or an object");
  }

  WrapMode Wrap(const json& curve, const char* field) const {
    static const std::pair<std::string_view, WrapMode> kModes[] = {
        {"clamp", WrapMode::Clamp}, {"loop", WrapMode::Loop}, {"pingpong", WrapMode::PingPong}};
    const auto it = curve.find(field);
    if (it == curve.end()) return WrapMode::Clamp;
    if (it->is_string()) {
      const std::string& name = it->get_ref<const std::string&>();
      for (const auto& [text, mode] : kModes) {
        if (text == name) return mode;
      }
    }
    // Reached both for a value that is not a string and for a string that matches no mode; only an
    // absent field falls back to clamp.
    Fail(field, "must be \"clamp\", \"loop\" or \"pingpong\"");
  }

 private:
  Keyframe KeyFromArray(const json& j, const std::string& field) const {
    if (j.size() != 2 && j.size() != 4) {
      Fail(field, "must be [time, value] or [time, value, in, out]");
    }
    Keyframe key{Number(j[0], field + "[0]"), Number(j[1], field + "[1]")};
    if (j.size() == 4) {
      key.inTangent = Number(j[2], field + "[2]");
      key.outTangent = Number(j[3], field + "[3]");
    }
    return key;
  }

  Keyframe KeyFromObject(const json& j, const std::string& field) const {
    Keyframe key;
    // Flags are needed because 0 is both the default and a valid time or value, so the key itself
    // cannot show what was missing.
    bool hasTime = false;
    bool hasValue = false;
    for (const auto& [name, item] : j.items()) {
      const std::string itemField = field + "." + name;
      if (name == "time") {
        key.time = Number(item, itemField);
        hasTime = true;
      } else if (name == "value") {
        key.value = Number(item, itemField);
        hasValue = true;
      } else if (name == "in") {
        key.inTangent = Number(item, itemField);
      } else if (name == "out") {
        key.outTangent = Number(item, itemField);
      } else {
        Fail(itemField, "is not a key field (time, value, in, out)");
      }
    }
    if (!hasTime) Fail(field + ".time", "is missing");
    if (!hasValue) Fail(field + ".value", "is missing");
    return key;
  }

  std::string_view where_;
};

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  for (const Keyframe& key : keys) AddKey(key);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With equal times the slope would divide by zero, so it is 0; the second key then replaces the
  // first and the curve holds v1 alone.
  const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value}, {t1, value}});
}

AnimationCurve AnimationCurve::FromJson(const json& j, std::string_view where) {
  const CurveReader reader(where);
  if (!j.is_object()) throw std::runtime_error(fmt::format("{}: a curve must be an object", where));
  for (const auto& [name, item] : j.items()) {
    if (name != "keys" && name != "preWrap" && name != "postWrap") {
      reader.Fail(name, "is not a curve field (keys, preWrap, postWrap)");
    }
  }
  const auto keys = j.find("keys");
  if (keys == j.end()) reader.Fail("keys", "is missing");
  if (!keys->is_array()) reader.Fail("keys", "must be an array");

  AnimationCurve curve;
  for (size_t i = 0; i < keys->size(); ++i) {
    const std::string field = fmt::format("keys[{}]", i);
    // AddKey returns an index in either case, so the size before the call is what tells an
    // insertion from a replacement.
    const size_t before = curve.keys_.size();
    curve.AddKey(reader.Key((*keys)[i], field));
    // A key that replaced another shares its time: the file holds two values for one moment.
    if (curve.keys_.size() == before) reader.Fail(field, "has the same time as another key");
  }
  curve.preWrap = reader.Wrap(j, "preWrap");
  curve.postWrap = reader.Wrap(j, "postWrap");
  return curve;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_.front().value;
  const float first = FirstTime();
  const float span = LastTime() - first;
  if (t < first) t = WrapTime(t, first, span, preWrap);
  if (t > LastTime()) t = WrapTime(t, first, span, postWrap);

  // Finds the first key strictly later than t. With keys at 0, 1 and 2, t = 1 selects the segment
  // from 1 to 2 and s = 0, which yields the value of the key at 1. The time must not be before the
  // first key by now, or std::prev would step off the front.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                     [](float time, const Keyframe& k) { return time < k.time; });
  // No key is later when t is exactly the last key's time, so there is no segment to blend.
  if (next == keys_.end()) return keys_.back().value;
  return Hermite(*std::prev(next), *next, t);
}

size_t AnimationCurve::AddKey(Keyframe key) {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                   [](const Keyframe& k, float time) { return k.time < time; });
  if (at != keys_.end() && at->time == key.time) {
    *at = key;
    return at - keys_.begin();
  }
  const size_t index = at - keys_.begin();
  keys_.insert(at, key);
  return index;
}

size_t AnimationCurve::SetKey(size_t index, Keyframe key) {
  if (index >= keys_.size()) {
    throw std::out_of_range(fmt::format("curve has no key {} (it has {})", index, keys_.size()));
  }
  // The key is taken out and inserted again because its time may have changed, which can shift
  // other indexes. With keys at 0, 1 and 2, moving key 0 to 1.5 returns index 1; moving it to 2
  // replaces the key there and leaves two keys.
  keys_.erase(keys_.begin() + index);
  return AddKey(key);
}

}  // namespace engine
