#pragma once
// What a navmesh is baked for: the agent's size and reach, and the voxel grid the bake samples
// the scene with. Lengths in metres, angles in degrees.
#include <string>

namespace engine {

struct NavSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  // The highest step an agent walks up.
  float maxClimb = 0.4f;
  // The steepest ground an agent walks on.
  float maxSlope = 45.0f;
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  // Side of a navmesh tile, in cells: large worlds are baked tile by tile.
  int tileSize = 128;
  // Walkable islands smaller than this (m²) are dropped.
  float minRegionArea = 2.0f;

  bool operator==(const NavSettings&) const = default;
};

// Empty when the settings can be baked; otherwise what is wrong, naming the setting.
std::string ValidateNavSettings(const NavSettings& settings);

}  // namespace engine
