/*
 * Creates sky materials and reads their blend, clamping on reading because any code can set the
 * float directly.
 */
#include "engine/render/SkyBlend.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Material> SkyBlend::Create(std::string name) {
  auto sky = std::make_shared<Material>(std::move(name));
  sky->SetFloat(kSkyBlendProperty, 0);
  return sky;
}

float SkyBlend::Of(const Material& sky) {
  return std::clamp(sky.GetFloat(kSkyBlendProperty), 0.0f, 1.0f);
}

}  // namespace engine
