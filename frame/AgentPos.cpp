/*
 * On start and each tick, copies the target's position and rotation; an unset reference skips
 * both.
 */
#include "frame/AgentPos.h"

namespace cumbre {

void AgentPos::Follow() {
  if (!agent || !target) return;
  agent->updatePosition = false;
  agent->updateRotation = false;
  agent->SetNextPosition(target->position());
  transform().SetEulerAngles(target->eulerAngles());
}

}  // namespace cumbre
