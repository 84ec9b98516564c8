#pragma once
// Results of navmesh queries.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PathStatus {
  Complete,  // reaches the destination (or the mesh point nearest to it)
  Partial,   // the destination cannot be reached: ends at the reachable point nearest to it
  Invalid,   // no path: an end lies off the mesh, or there is no mesh
};

struct NavPath {
  PathStatus status = PathStatus::Invalid;
  // The start, the turning points and the end, all on the mesh surface.
  std::vector<Vec3> corners;

  // Sum of the distances between consecutive corners; 0 without corners.
  float Length() const;
  void Clear() {
    status = PathStatus::Invalid;
    corners.clear();
  }
};

// A point found on the mesh (sampling), or where a walk along the surface stopped (ray cast).
struct NavHit {
  bool hit = false;
  Vec3 position{0, 0, 0};
  float distance = 0;
  // The wall's normal when a ray cast was blocked.
  Vec3 normal{0, 0, 0};
};

}  // namespace engine
