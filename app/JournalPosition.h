#pragma once
// A position as the runner's journal records write it: three numbers to the centimetre.
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace cumbre::app {

inline nlohmann::json PositionJson(engine::Vec3 v) {
  auto round = [](float f) { return std::round(static_cast<double>(f) * 100) / 100; };
  return nlohmann::json::array({round(v.x), round(v.y), round(v.z)});
}

}  // namespace cumbre::app
