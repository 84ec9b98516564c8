#pragma once
// Triangle meshes for mesh colliders: vertices and a flat list of triangle corner indices.
// Named meshes are process-wide assets, registered once and shared by every client.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshData {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
};

// Empty when the mesh is usable; otherwise what is wrong with it.
std::string ValidateMesh(const MeshData& mesh);

namespace MeshAssets {
// Registers or replaces a named mesh; false (and a logged error) when the mesh is invalid.
bool Register(std::string name, MeshData mesh);
// nullptr when no mesh has that name.
std::shared_ptr<const MeshData> Find(std::string_view name);
}  // namespace MeshAssets

}  // namespace engine
