#pragma once
// An axis-aligned box: what renderers are culled by.
#include <array>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0.5f, 0.5f, 0.5f};  // half the size

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  std::array<Vec3, 8> Corners() const;
  // The box around this one after `m` moves, turns and scales it.
  Bounds Transformed(const Mat4& m) const;
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine
