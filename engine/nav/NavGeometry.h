#pragma once
// The triangle soup a navmesh is baked from, in world space. A triangle's front is the side
// from which its corners run clockwise (the world's left-handed convention); only ground whose
// front faces upwards can be walked on, so the underside of a box is never floor.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle

  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  // Appends triangles given in a local frame, placed by `toWorld`.
  void AddTriangles(std::span<const Vec3> localVertices, std::span<const int> localIndices,
                    const Mat4& toWorld = Mat4(1.0f));
  // Appends the twelve triangles of a box of `size` centred on `center`, in the frame `toWorld`.
  void AddBox(const Mat4& toWorld, Vec3 center, Vec3 size);
  void Append(const NavGeometry& other) { AddTriangles(other.vertices, other.indices); }
};

// Empty when the geometry can be baked; otherwise what is wrong, naming the triangle or vertex.
std::string ValidateNavGeometry(const NavGeometry& geometry);

}  // namespace engine
