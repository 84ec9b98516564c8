/*
 * Eases a body towards a target's position and rotation, covering a share of the remaining gap
 * each physics tick.
 */
#include "frame/RigibodyMoveRotate.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/MathUtil.h"

namespace cumbre {

void RigibodyMoveRotate::PhysicsTick() {
  if (!target || !rb) return;
  // Capped at 1 so a long step cannot overshoot.
  const float share = std::clamp(kRate * clock().deltaTime(), 0.0f, 1.0f);
  const engine::Vec3 own = transform().position();
  rb->MovePosition(own + (target->position() - own) * share);
  rb->MoveRotation(engine::Slerp(transform().rotation(), target->rotation(), share));
}

}  // namespace cumbre
