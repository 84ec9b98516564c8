/*
 * Computes a box's corners and the axis-aligned box around them after a transform.
 */
#include "engine/render/Bounds.h"

#include <limits>

namespace engine {

std::array<Vec3, 8> Bounds::Corners() const {
  std::array<Vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the sides: 5 gives (1, -1, 1).
    const Vec3 sign((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
    corners[i] = center + sign * extents;
  }
  return corners;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // Starts inside out, so the first corner sets both limits.
  Vec3 lo(std::numeric_limits<float>::max());
  Vec3 hi(std::numeric_limits<float>::lowest());
  for (const Vec3& c : Corners()) {
    const Vec3 p(m * Vec4(c, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace engine
