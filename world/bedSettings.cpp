/*
 * Exposes the four bounce values by name, so a scene can set them; each starts at 0.
 */
#include "world/bedSettings.h"

namespace cumbre {

void bedSettings::Describe(engine::TypeBuilder<bedSettings>& t) {
  t.Field("forceJump", &bedSettings::forceJump)
      .Field("extraJumpTimeMod", &bedSettings::extraJumpTimeMod)
      .Field("extraJumpPowerMod", &bedSettings::extraJumpPowerMod)
      .Field("baseJumpHeightMod", &bedSettings::baseJumpHeightMod);
}

}  // namespace cumbre
