/*
 * Without a target the object stays put; position and rotation follow independently.
 */
#include "frame/SimulateCam.h"

namespace cumbre {

void SimulateCam::Tick() {
  if (!target) return;
  if (usePos) transform().SetPosition(target->position());
  if (useRot) transform().SetRotation(target->rotation());
}

}  // namespace cumbre
