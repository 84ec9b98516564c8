#pragma once
// Triangle lists for the shapes the window draws: the primitive meshes, colliders and
// characters, each as positions, normals and texture coordinates.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshData;

namespace window {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

using Triangles = std::vector<Vertex>;  // three per triangle

// A unit box around the origin.
Triangles BoxTriangles();
// A sphere of radius 0.5.
Triangles SphereTriangles();
// Radius 0.5, 2 tall, along Y, with flat caps.
Triangles CylinderTriangles();
// A capsule of this radius and total height along Y.
Triangles CapsuleTriangles(float radius, float height);
// 10 by 10 in the XZ plane, facing up.
Triangles PlaneTriangles();
// A registered triangle mesh, with flat normals.
Triangles MeshTriangles(const MeshData& mesh);
// Whether a renderer's mesh name is one of the primitives.
bool IsPrimitive(std::string_view name);
// The primitive named by a renderer's mesh ("box", ...); empty for another name.
Triangles PrimitiveTriangles(std::string_view name);

}  // namespace window
}  // namespace engine
