#pragma once
// A navmesh ready for queries: paths between points, the nearest point on the mesh and walks
// along its surface. Queries take world points; an end counts as on the mesh when the surface
// lies within kQueryExtents of it.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavPath.h"

namespace engine {

class NavMesh {
 public:
  // Half size of the box searched around a query point for the mesh surface.
  static constexpr Vec3 kQueryExtents{2.0f, 4.0f, 2.0f};

  // A mesh made from baked data; nullptr with `error` set when the data is not a valid navmesh.
  static std::unique_ptr<NavMesh> Create(NavMeshData data, std::string& error);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  NavPath CalculatePath(Vec3 from, Vec3 to) const;
  // Same, into a path whose storage is reused.
  void CalculatePath(Vec3 from, Vec3 to, NavPath& path) const;
  // The point of the mesh nearest to `point`, when one lies within `maxDistance` of it.
  NavHit SamplePosition(Vec3 point, float maxDistance) const;
  // Walks from the mesh point under `from` towards `to` along the surface: `hit` is set when a
  // wall stops the walk, at `position`; otherwise `position` is `to` brought onto the surface.
  // A start off the mesh is blocked at once, where it stands.
  NavHit Raycast(Vec3 from, Vec3 to) const;

  int tileCount() const;
  int polygonCount() const;
  const NavMeshData& data() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
