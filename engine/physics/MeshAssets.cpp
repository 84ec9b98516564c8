/*
 * Checks triangle meshes and keeps the valid ones by name in one map guarded by a mutex. Register
 * validates before it takes the lock, so a rejected mesh leaves the map as it was. Find hands out
 * a shared pointer to constant data, so a mesh stays alive for its holders after its name is given
 * to another.
 */
#include "engine/physics/MeshAssets.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct Store {
  std::mutex mutex;
  // The transparent std::less<> lets Find look up a string_view without building a std::string.
  std::map<std::string, std::shared_ptr<const MeshData>, std::less<>> meshes;
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

std::string ValidateMesh(const MeshData& mesh) {
  if (mesh.indices.empty()) return "it has no triangles";
  if (mesh.indices.size() % 3 != 0) {
    return fmt::format("{} indices do not make whole triangles", mesh.indices.size());
  }
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3& v = mesh.vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return fmt::format("vertex {} is not a finite point", i);
    }
  }
  const int count = static_cast<int>(mesh.vertices.size());
  for (size_t i = 0; i < mesh.indices.size(); ++i) {
    // Valid indices run from 0 to count - 1: with 4 vertices, 3 passes and 4 is reported.
    if (mesh.indices[i] < 0 || mesh.indices[i] >= count) {
      return fmt::format("index {} is {}, outside the {} vertices", i, mesh.indices[i], count);
    }
  }
  return {};
}

bool MeshAssets::Register(std::string name, MeshData mesh) {
  if (const std::string problem = ValidateMesh(mesh); !problem.empty()) {
    log::Error("mesh '{}' not registered: {}", name, problem);
    return false;
  }
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  store.meshes[std::move(name)] = std::make_shared<const MeshData>(std::move(mesh));
  return true;
}

std::shared_ptr<const MeshData> MeshAssets::Find(std::string_view name) {
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  auto it = store.meshes.find(name);
  return it == store.meshes.end() ? nullptr : it->second;
}

}  // namespace engine
