#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {
// Value() draws whole steps of 2^-24, so 0 and 1 are both reachable and every step is exact.
constexpr uint32_t kValueSteps = 1u << 24;
}  // namespace

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
}

float Random::Range(float min, float maxInclusive) {
  // std::lerp stays within the bounds and lands on them exactly at 0 and 1.
  return std::lerp(min, maxInclusive, Value());
}

float Random::Value() {
  const uint32_t step = std::uniform_int_distribution<uint32_t>(0, kValueSteps)(engine_);
  return static_cast<float>(step) / static_cast<float>(kValueSteps);
}

Vec3 Random::InsideUnitSphere() {
  // Rejection from the enclosing cube keeps the spread uniform; about half the draws pass.
  for (;;) {
    const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    const Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
