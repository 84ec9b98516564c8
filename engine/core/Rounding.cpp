#include "engine/core/Rounding.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Converting a float outside the int range is undefined behaviour; clamp first.
int ToIntSaturated(float whole) {
  if (std::isnan(whole)) return 0;
  // 2^31 is exact as a float; INT_MAX is not.
  constexpr float kLimit = 2147483648.0f;
  if (whole >= kLimit) return std::numeric_limits<int>::max();
  if (whole < -kLimit) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}

}  // namespace

std::optional<int32_t> TruncateToInt32(double v) {
  // Both bounds are exact as doubles; NaN fails both comparisons.
  constexpr double kBelow = -2147483649.0, kAbove = 2147483648.0;
  if (!(v > kBelow && v < kAbove)) return std::nullopt;
  return static_cast<int32_t>(v);
}

float RoundHalfAwayFromZero(float v) {
  return std::round(v);
}

float RoundHalfToEven(float v) {
  // The default floating-point rounding mode is round-half-to-even, and nothing changes it.
  return std::nearbyint(v);
}

int RoundToIntHalfToEven(float v) {
  return ToIntSaturated(RoundHalfToEven(v));
}
int FloorToInt(float v) {
  return ToIntSaturated(std::floor(v));
}
int CeilToInt(float v) {
  return ToIntSaturated(std::ceil(v));
}

}  // namespace engine
