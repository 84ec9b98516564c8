/*
 * Each late tick places obj over target, once both references are set.
 */
#include "frame/RotationLock.h"

namespace cumbre {

void RotationLock::LateTick() {
  if (!obj || !target) return;
  obj->SetPosition(target->position() + engine::kUp * kHeight);
  obj->SetLocalRotation(engine::kIdentity);
}

}  // namespace cumbre
