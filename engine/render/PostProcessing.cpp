/*
 * Keeps effect switches that are exposed as fields and can also be set by name. SetEffect and
 * IsEffectOn share the lookup in Switch, so both accept the same names.
 */
#include "engine/render/PostProcessing.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

void PostProcessing::Describe(TypeBuilder<PostProcessing>& t) {
  t.Field("bloom", &PostProcessing::bloom)
      .Field("lut", &PostProcessing::lut)
      .Field("chromaticAberration", &PostProcessing::chromaticAberration)
      .Field("imageFiltering", &PostProcessing::imageFiltering)
      .Field("blur", &PostProcessing::blur)
      .Field("lensDistortion", &PostProcessing::lensDistortion)
      .Field("lensDistortionAmount", &PostProcessing::lensDistortionAmount);
}

// Returns a pointer into this component, or nullptr for an unknown name. Names must match exactly,
// case included; a new effect needs an entry here as well as in Describe.
bool* PostProcessing::Switch(std::string_view effect) {
  const std::pair<std::string_view, bool*> switches[] = {
      {"bloom", &bloom},
      {"lut", &lut},
      {"chromaticAberration", &chromaticAberration},
      {"imageFiltering", &imageFiltering},
      {"blur", &blur},
      {"lensDistortion", &lensDistortion}};
  for (const auto& [name, on] : switches) {
    if (name == effect) return on;
  }
  return nullptr;
}

bool PostProcessing::SetEffect(std::string_view effect, bool on) {
  bool* value = Switch(effect);
  if (!value) {
    log::Warn("object '{}': no post-processing effect '{}'", object().name(), effect);
    return false;
  }
  *value = on;
  return true;
}

bool PostProcessing::IsEffectOn(std::string_view effect) const {
  // The cast lets a const query share the lookup; the pointer is only read here, so the component
  // stays unchanged.
  const bool* value = const_cast<PostProcessing*>(this)->Switch(effect);
  return value && *value;
}

void PostProcessing::SetLensDistortionAmount(float amount) {
  // An amount of 2.5 is stored as 1.
  lensDistortionAmount = std::clamp(amount, -1.0f, 1.0f);
}

}  // namespace engine
