/*
 * Builds triangle lists for the primitive shapes and for mesh assets, as plain runs of three
 * vertices with no index list. Each vertex carries a position, a normal and a texture coordinate.
 * Spheres and capsules share Rounded, which stacks rings of vertices; cylinders join a side wall
 * to two caps; meshes are expanded from their indices with flat normals. PrimitiveTriangles picks
 * the builder by name.
 */
#include "engine/window/internal/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/MeshAssets.h"

namespace engine::window {

namespace {

constexpr int kSegments = 24;  // around the axis
constexpr int kRings = 8;      // pole to equator, per half

// Corners go around the outline; the two triangles share the diagonal from a to c.
void Quad(Triangles& out, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  out.insert(out.end(), {a, b, c, a, c, d});
}

Vec3 Around(float angle) {
  return {std::cos(angle), 0, std::sin(angle)};
}

// Segment kSegments gives a full turn, so loops that use s + 1 close the shape without wrapping
// the index.
float SegmentAngle(int segment) {
  return 2 * std::numbers::pi_v<float> * static_cast<float>(segment) / kSegments;
}

// One ring of a rounded shape: the latitude `phi` (radians, -pi/2 at the bottom pole) of a
// sphere of `radius` whose upper half is raised and lower half lowered by `half`.
Vertex RingVertex(float radius, float half, float phi, bool upper, int segment) {
  const Vec3 dir = Around(SegmentAngle(segment));
  const Vec3 normal = dir * std::cos(phi) + Vec3(0, std::sin(phi), 0);
  const Vec3 position = normal * radius + Vec3(0, upper ? half : -half, 0);
  // Maps the latitude to 0 at the bottom pole, 0.5 at the equator and 1 at the top pole.
  const float v = (phi / std::numbers::pi_v<float>)+0.5f;
  return {position, normal, {static_cast<float>(segment) / kSegments, v}};
}

// With 8 rings per half there are 18 rings and 17 bands between them; 24 quads of 6 vertices per
// band make 2448 vertices.
Triangles Rounded(float radius, float half) {
  Triangles out;
  const float step = std::numbers::pi_v<float> / 2 / kRings;
  // Rings from the bottom pole to the top one; the equator appears twice when half > 0, and
  // the band between the two copies is the cylinder of a capsule.
  struct Ring {
    float phi;
    bool upper;
  };
  std::vector<Ring> rings;
  for (int i = -kRings; i <= 0; ++i) rings.push_back({static_cast<float>(i) * step, false});
  // Starts at 0 again, so the equator is listed once lowered and once raised. For a sphere (half
  // 0) the two copies coincide and the band between them has no area.
  for (int i = 0; i <= kRings; ++i) rings.push_back({static_cast<float>(i) * step, true});
  for (size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const Ring lo = rings[r];
      const Ring hi = rings[r + 1];
      Quad(out, RingVertex(radius, half, lo.phi, lo.upper, s),
           RingVertex(radius, half, hi.phi, hi.upper, s),
           RingVertex(radius, half, hi.phi, hi.upper, s + 1),
           RingVertex(radius, half, lo.phi, lo.upper, s + 1));
    }
  }
  return out;
}

void Cap(Triangles& out, float y, float radius) {
  const Vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
  const Vertex center{{0, y, 0}, normal, {0.5f, 0.5f}};
  for (int s = 0; s < kSegments; ++s) {
    const Vec3 a = Around(SegmentAngle(s));
    const Vec3 b = Around(SegmentAngle(s + 1));
    // The rim's unit direction, from -1 to 1, is mapped to 0 to 1, so the cap shows a disc cut
    // from the middle of the texture.
    const Vertex va{a * radius + Vec3(0, y, 0), normal, {a.x * 0.5f + 0.5f, a.z * 0.5f + 0.5f}};
    const Vertex vb{b * radius + Vec3(0, y, 0), normal, {b.x * 0.5f + 0.5f, b.z * 0.5f + 0.5f}};
    out.insert(out.end(), {center, va, vb});
  }
}

}  // namespace

Triangles BoxTriangles() {
  Triangles out;
  // Two faces per axis, half a unit from the center. The other two axes span the face: for axis 1
  // (y), u runs along z and v along x.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 normal{0};
      normal[axis] = sign;
      Vec3 u{0};
      u[(axis + 1) % 3] = 0.5f;
      Vec3 v{0};
      v[(axis + 2) % 3] = 0.5f;
      const Vec3 c = normal * 0.5f;
      Quad(out, {c - u - v, normal, {0, 0}}, {c + u - v, normal, {1, 0}},
           {c + u + v, normal, {1, 1}}, {c - u + v, normal, {0, 1}});
    }
  }
  return out;
}

Triangles SphereTriangles() {
  return Rounded(0.5f, 0);
}

Triangles CapsuleTriangles(float radius, float height) {
  const float r = std::max(radius, 1e-3f);
  // The straight part is what the two half spheres leave over: radius 0.5 and height 2 give half =
  // 0.5, so the shape reaches from -1 to 1. A height below the diameter gives a plain sphere.
  return Rounded(r, std::max(height / 2 - r, 0.0f));
}

Triangles CylinderTriangles() {
  Triangles out;
  for (int s = 0; s < kSegments; ++s) {
    const Vec3 a = Around(SegmentAngle(s));
    const Vec3 b = Around(SegmentAngle(s + 1));
    const float ua = static_cast<float>(s) / kSegments;
    const float ub = static_cast<float>(s + 1) / kSegments;
    // The wall has radius 0.5 and spans y from -1 to 1. Its normals are horizontal, so the caps
    // need their own rim vertices to get a hard edge.
    Quad(out, {a * 0.5f + Vec3(0, -1, 0), a, {ua, 0}}, {a * 0.5f + Vec3(0, 1, 0), a, {ua, 1}},
         {b * 0.5f + Vec3(0, 1, 0), b, {ub, 1}}, {b * 0.5f + Vec3(0, -1, 0), b, {ub, 0}});
  }
  Cap(out, 1, 0.5f);
  Cap(out, -1, 0.5f);
  return out;
}

Triangles PlaneTriangles() {
  const Vec3 up{0, 1, 0};
  Triangles out;
  Quad(out, {{-5, 0, -5}, up, {0, 0}}, {{-5, 0, 5}, up, {0, 1}}, {{5, 0, 5}, up, {1, 1}},
       {{5, 0, -5}, up, {1, 0}});
  return out;
}

Triangles MeshTriangles(const MeshData& mesh) {
  Triangles out;
  const auto count = static_cast<int>(mesh.vertices.size());
  // Writing the test as i + 2 < size skips an incomplete last triple and does not underflow when
  // there are no indices.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const int ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
    // A triangle with an index outside the vertex list is dropped; the rest of the mesh is still
    // built.
    if (std::min({ia, ib, ic}) < 0 || std::max({ia, ib, ic}) >= count) continue;
    const Vec3 a = mesh.vertices[ia], b = mesh.vertices[ib], c = mesh.vertices[ic];
    const Vec3 cross = glm::cross(b - a, c - a);
    const float length = glm::length(cross);
    // A triangle without area has a zero cross product; it gets an upward normal instead of a
    // division by zero.
    const Vec3 normal = length > 0 ? cross / length : Vec3(0, 1, 0);
    out.insert(out.end(),
               {{a, normal, {a.x, a.z}}, {b, normal, {b.x, b.z}}, {c, normal, {c.x, c.z}}});
  }
  return out;
}

bool IsPrimitive(std::string_view name) {
  return name == "box" || name == "sphere" || name == "capsule" || name == "cylinder" ||
         name == "plane";
}

Triangles PrimitiveTriangles(std::string_view name) {
  if (name == "box") return BoxTriangles();
  if (name == "sphere") return SphereTriangles();
  if (name == "capsule") return CapsuleTriangles(0.5f, 2);
  if (name == "cylinder") return CylinderTriangles();
  if (name == "plane") return PlaneTriangles();
  // An unknown name gives an empty list. The names here must match those in IsPrimitive.
  return {};
}

}  // namespace engine::window
