#pragma once
// A sky material that mixes two skies by one value, kept as the material float
// kSkyBlendProperty so the game drives it like any other material property.
#include <memory>
#include <string>

#include "engine/render/Material.h"

namespace engine {

inline constexpr const char* kSkyBlendProperty = "_BlendCubemaps";

struct SkyBlend {
  // A new sky material showing the first sky.
  static std::shared_ptr<Material> Create(std::string name);
  // How far the sky has gone from the first sky (0) to the second (1), clamped.
  static float Of(const Material& sky);
};

}  // namespace engine
