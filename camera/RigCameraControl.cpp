/*
 * Gives the orbit rig one target as both the point it circles and the point it faces, so the two
 * never belong to different characters.
 */
#include "camera/RigCameraControl.h"

#include "camera/OrbitRig.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

void RigCameraControl::SetTarget(engine::Transform* target) {
  if (!rig) return;
  rig->follow = engine::Ref<engine::Transform>(target);
  rig->lookAt = engine::Ref<engine::Transform>(target);
}

void RigCameraControl::Describe(engine::TypeBuilder<RigCameraControl>& t) {
  t.Field("rig", &RigCameraControl::rig);
}

}  // namespace cumbre
