/*
 * Collects placed meshes and boxes into one world-space triangle list and checks that list before
 * a bake. A box is turned into corners and indices and goes through the same append as a mesh, so
 * placing, index shifting and winding repair happen in one spot. The appends check nothing
 * themselves; validation is a separate pass over the finished list.
 */
#include "engine/nav/NavGeometry.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <glm/mat3x3.hpp>

namespace engine {

using Mat3 = glm::mat3;

void NavGeometry::AddTriangles(std::span<const Vec3> localVertices,
                               std::span<const int> localIndices, const Mat4& toWorld) {
  // Incoming indices count from zero within their own batch, so they are shifted by the vertices
  // already stored: with 8 present, local index 2 becomes 10. This has to be read before the loop
  // below grows the array.
  const int base = static_cast<int>(vertices.size());
  for (const Vec3& v : localVertices) vertices.push_back(Vec3(toWorld * Vec4(v, 1.0f)));
  // A mirroring placement turns fronts into backs: swap two corners to keep them in front.
  const bool mirrored = glm::determinant(Mat3(toWorld)) < 0;
  // One or two leftover indices at the end are dropped: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
    indices.push_back(base + localIndices[i]);
    indices.push_back(base + localIndices[mirrored ? i + 2 : i + 1]);
    indices.push_back(base + localIndices[mirrored ? i + 1 : i + 2]);
  }
}

void NavGeometry::AddBox(const Mat4& toWorld, Vec3 center, Vec3 size) {
  const Vec3 h = size * 0.5f;
  std::array<Vec3, 8> corners;
  // The bits of i pick the signs, so corner 5 (binary 101) is +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    corners[i] = center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
  }
  // Each face clockwise seen from outside (corner bits: 1 = +x, 2 = +y, 4 = +z).
  static constexpr std::array<int, 36> kFaces = {
      2, 6, 7, 2, 7, 3,  // +y
      0, 1, 5, 0, 5, 4,  // -y
      1, 3, 7, 1, 7, 5,  // +x
      0, 4, 6, 0, 6, 2,  // -x
      4, 5, 7, 4, 7, 6,  // +z
      0, 2, 3, 0, 3, 1,  // -z
  };
  AddTriangles(corners, kFaces, toWorld);
}

std::string ValidateNavGeometry(const NavGeometry& g) {
  if (g.indices.size() % 3 != 0) {
    return fmt::format("nav geometry has {} indices, not a whole number of triangles",
                       g.indices.size());
  }
  for (size_t i = 0; i < g.vertices.size(); ++i) {
    const Vec3& v = g.vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return fmt::format("nav geometry vertex {} is not finite", i);
    }
  }
  for (size_t i = 0; i < g.indices.size(); ++i) {
    const int index = g.indices[i];
    if (index < 0 || static_cast<size_t>(index) >= g.vertices.size()) {
      // Dividing by 3 turns an index position into its triangle: position 7 belongs to triangle 2.
      return fmt::format("nav geometry triangle {} names vertex {}, outside the {} vertices", i / 3,
                         index, g.vertices.size());
    }
  }
  return {};
}

}  // namespace engine
