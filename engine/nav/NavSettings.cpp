/*
 * Checks bake settings and describes the first one found out of range.
 */
#include "engine/nav/NavSettings.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

namespace {

// The minimum itself is allowed, so a maxClimb of 0 passes. The finite test is needed because NaN
// is never less than the minimum.
std::string CheckPositive(const char* name, float value, float minimum) {
  if (!std::isfinite(value) || value < minimum) {
    return fmt::format("nav setting '{}' is {}: it must be at least {}", name, value, minimum);
  }
  return {};
}

}  // namespace

std::string ValidateNavSettings(const NavSettings& s) {
  // All six checks run before the loop starts; their order decides which message is returned when
  // several fail.
  for (auto error :
       {CheckPositive("agentRadius", s.agentRadius, 0.01f),
        CheckPositive("agentHeight", s.agentHeight, 0.05f),
        CheckPositive("maxClimb", s.maxClimb, 0.0f), CheckPositive("cellSize", s.cellSize, 0.01f),
        CheckPositive("cellHeight", s.cellHeight, 0.01f),
        CheckPositive("minRegionArea", s.minRegionArea, 0.0f)}) {
    if (!error.empty()) return error;
  }
  if (!std::isfinite(s.maxSlope) || s.maxSlope < 0 || s.maxSlope >= 90) {
    return fmt::format("nav setting 'maxSlope' is {}: it must lie in [0, 90)", s.maxSlope);
  }
  if (s.maxClimb >= s.agentHeight) {
    return fmt::format("nav setting 'maxClimb' ({}) must be below 'agentHeight' ({})", s.maxClimb,
                       s.agentHeight);
  }
  // Both limits are allowed. The size is in cells: 128 cells of 0.2 m make a tile 25.6 m wide.
  if (s.tileSize < 16 || s.tileSize > 1024) {
    return fmt::format("nav setting 'tileSize' is {}: it must lie in [16, 1024] cells", s.tileSize);
  }
  return {};
}

}  // namespace engine
