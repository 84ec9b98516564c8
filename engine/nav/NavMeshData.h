#pragma once
// A baked navmesh as plain bytes: the tile grid and each tile's data as the path library reads
// it. This is what the cache stores and what a runtime navmesh is made from.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct NavTileData {
  int x = 0;
  int y = 0;
  std::vector<uint8_t> bytes;
};

struct NavMeshData {
  Vec3 origin{0, 0, 0};
  float tileWidth = 0;  // metres, along x and along z
  int maxTiles = 0;
  int maxPolysPerTile = 0;
  std::vector<NavTileData> tiles;
};

}  // namespace engine
