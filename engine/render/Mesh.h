#pragma once
// A mesh asset. Headless, a mesh is its name and its bounds, which is what culling needs; meshes
// are registered by name in the client's asset registry.
#include <string>

#include "engine/render/Bounds.h"

namespace engine {

struct Mesh {
  static constexpr const char* kAssetKind = "mesh";

  std::string name;
  Bounds bounds;
};

}  // namespace engine
