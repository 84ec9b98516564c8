#pragma once
// The settings of the camera's full-screen effect stack: effect switches and the lens
// distortion. Headless nothing is drawn; the settings are what a renderer would apply.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace engine {

class PostProcessing : public Component {
 public:
  // Scene fields: the switches, by the names SetEffect takes.
  bool bloom = false;
  bool lut = false;  // colour grading by lookup table
  bool chromaticAberration = false;
  bool imageFiltering = false;
  bool blur = false;
  bool lensDistortion = false;
  float lensDistortionAmount = 0;  // clamped to -1..1 by SetLensDistortionAmount

  // Switches an effect by name; an unknown name logs a warning and returns false.
  bool SetEffect(std::string_view effect, bool on);
  // False for an unknown name.
  bool IsEffectOn(std::string_view effect) const;
  void SetLensDistortionAmount(float amount);

  static void Describe(TypeBuilder<PostProcessing>& t);

 private:
  bool* Switch(std::string_view effect);
};

}  // namespace engine
