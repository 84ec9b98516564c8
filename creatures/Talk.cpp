/*
 * Runs the talk state: ExecuteState starts facing targetToTalk and keeps the outcome in isInit,
 * without which Tick does nothing, and StopState clears both before disabling the component.
 */
#include "creatures/Talk.h"

#include "creatures/AIController.h"
#include "creatures/SetPositionNpc.h"
#include "engine/core/Transform.h"

namespace cumbre {

void Talk::ExecuteState() {
  isInit = BeginFacing(targetToTalk.get(), "no hay con quien hablar", idTalkAnim);
}

void Talk::Tick() {
  if (isInit) KeepFacing(targetToTalk.get(), "no hay objetivo para charlar");
}

void Talk::StopState() {
  // Either the controller or its setPositionNpc may be absent, so both are tested first.
  if (ai() && ai()->setPositionNpc) ai()->setPositionNpc->ForceStop();
  targetToTalk.reset();
  isInit = false;
  SetEnabled(false);
}

void Talk::Describe(engine::TypeBuilder<Talk>& t) {
  DescribeBase(t);
  t.Field("targetToTalk", &Talk::targetToTalk)
      .Field("point", &Talk::point)
      .Field("idTalkAnim", &Talk::idTalkAnim);
  t.Method("SetAnimation", &Talk::SetAnimation);
}

}  // namespace cumbre
