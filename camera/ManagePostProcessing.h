#pragma once
// The game's hold on the main camera's effect stack: the effect switches the settings menu and
// scenes flip, and the hurt pulse, which swells the lens distortion when the local player is hit
// and eases it back to its resting amount.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/render/PostProcessing.h"

namespace cumbre {

class ManagePostProcessing : public engine::Component {
 public:
  static constexpr const char* kPulse = "ApplyDistortion";

  // Scene field: the camera's effect stack.
  engine::Ref<engine::PostProcessing> mbp;
  // The resting lens-distortion amount, taken from `mbp` at the first tick.
  float amountDistortion = 0;

  void OnStart() override;

  void Bloom(bool b);
  void Lut(bool b);
  void Chromatic(bool b);
  // Image filtering, chromatic aberration, lookup table, bloom and blur off.
  void DisableVisualEffects();
  void EnableVisualEffects() {}
  // Distorts the view to `amountReach` (clamped to 0..1) in `timeToReachDis` seconds, holds it
  // `timeToWaitInDistortion` seconds and goes back in `timeToReachOrigen`. A pulse in progress
  // gives way to the new one, which starts from the amount shown.
  void HurtPlayer(float amountReach, float timeToReachDis, float timeToReachOrigen,
                  float timeToWaitInDistortion);

  static void Describe(engine::TypeBuilder<ManagePostProcessing>& t);

 private:
  engine::Routine ApplyDistortion(float amount, float timeToReachDis, float timeToReachOrigen,
                                  float timeToWaitInDistortion);
  void Switch(const char* effect, bool on);
};

}  // namespace cumbre
