#pragma once
// The bounce of a bed surface: what a character standing on it (with a bed-tagged collider under
// its feet) jumps with. `forceJump` × 3 caps the rise speed; the three others replace the
// character's base jump height, extra jump time and extra jump power for the bounce.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace cumbre {

class bedSettings : public engine::Component {
 public:
  float forceJump = 0;
  float extraJumpTimeMod = 0;
  float extraJumpPowerMod = 0;
  float baseJumpHeightMod = 0;

  static void Describe(engine::TypeBuilder<bedSettings>& t);
};

}  // namespace cumbre
