#pragma once
// The Detour objects behind a NavMesh, for the library's own sources only.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"

namespace engine {

struct NavMesh::Impl {
  // Tiles point into `data`: it outlives `mesh`, which never frees it.
  NavMeshData data;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int polygons = 0;

  ~Impl();
  // The polygon under or nearest to `point` within the query extents, 0 when none.
  dtPolyRef NearestPoly(const Vec3& point, Vec3& onMesh) const;
};

// Search nodes of one query: enough for a path across a few km² of mesh.
inline constexpr int kMaxSearchNodes = 32768;

}  // namespace engine
