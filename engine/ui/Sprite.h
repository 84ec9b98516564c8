#pragma once
// An image asset, by name. Headless, only its name and pixel size matter.
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
  static constexpr std::string_view kAssetKind = "sprite";
  std::string name;
  Vec2 size{0, 0};
};

}  // namespace engine
