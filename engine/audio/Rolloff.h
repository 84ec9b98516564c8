#pragma once
// How a 3D sound fades with its distance from the listener.
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Curve.h"
#include "engine/core/Fields.h"

namespace engine {

enum class RolloffMode {
  // minDistance / distance beyond minDistance; the fading stops at maxDistance.
  Logarithmic,
  // 1 at minDistance down to 0 at maxDistance.
  Linear,
  // A curve over distance / maxDistance, clamped to 0..1.
  Custom,
};

template <>
struct EnumNames<RolloffMode> {
  static constexpr std::array<std::pair<std::string_view, RolloffMode>, 3> values{
      {{"Logarithmic", RolloffMode::Logarithmic},
       {"Linear", RolloffMode::Linear},
       {"Custom", RolloffMode::Custom}}};
};

struct Rolloff {
  RolloffMode mode = RolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
  const AnimationCurve* curve = nullptr;  // for Custom

  // The gain in 0..1 at `distance`.
  float GainAt(float distance) const;
};

}  // namespace engine
