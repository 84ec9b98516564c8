#pragma once
// Checks baked tile bytes before Detour reads them, so damaged data is refused, never followed.
#include <string>

#include "engine/nav/NavMeshData.h"

namespace engine {

// Empty when the tile is consistent; otherwise what is wrong with it.
std::string ValidateTileData(const NavTileData& tile);

}  // namespace engine
