#pragma once
// A client's random source: every draw comes from one seeded engine, so replaying a run with
// the same seed replays every draw.
#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }

  // An int in [min, maxExclusive); `min` when the range is empty.
  int Range(int min, int maxExclusive);
  // A float in [min, maxInclusive] (either bound may be the larger).
  float Range(float min, float maxInclusive);
  // A float in [0, 1], both ends included.
  float Value();
  // A point inside (or on) the unit sphere and the unit circle, uniformly spread.
  Vec3 InsideUnitSphere();
  Vec2 InsideUnitCircle();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
