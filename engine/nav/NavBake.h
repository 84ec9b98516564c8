#pragma once
// Bakes a navmesh from a triangle soup, tile by tile.
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavSettings.h"

namespace engine {

// Fills `out` and returns true, or returns false with `error` saying what is wrong.
// Geometry with no walkable ground bakes an empty navmesh (no tiles), which is not an error.
bool BakeNavMesh(const NavGeometry& geometry, const NavSettings& settings, NavMeshData& out,
                 std::string& error);

}  // namespace engine
