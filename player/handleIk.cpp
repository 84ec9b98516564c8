/*
 * Switches the hand weights, the solver weight and the look-at weight together, resolving the
 * animator on demand so that either call works before OnStart.
 */
#include "player/handleIk.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"

namespace cumbre {

void EffectorsIk::Describe(engine::StructBuilder<EffectorsIk>& s) {
  s.Field("HandL", &EffectorsIk::HandL)
      .Field("HandR", &EffectorsIk::HandR)
      .Field("FootL", &EffectorsIk::FootL)
      .Field("FootR", &EffectorsIk::FootR)
      .Field("lookAt", &EffectorsIk::lookAt);
}

void handleIk::OnStart() {
  Find();
}

void handleIk::Find() {
  // A reference that is already set is kept, so repeated calls are harmless; `lookIk` falls back
  // to whatever `ik` holds.
  if (!ik) ik = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  if (!lookIk) lookIk = ik;
}

void handleIk::SetIk(const EffectorsIk& effector) {
  Find();
  if (ik) {
    ik->SetIkPositionWeight(engine::IkGoal::LeftHand, 1);
    ik->SetIkPositionWeight(engine::IkGoal::RightHand, 1);
    ik->SetIkWeight(1);
  }
  // Without a `lookAt` the previous look target and weight stay as they are.
  if (lookIk && effector.lookAt) {
    lookIk->SetLookAtTarget(effector.lookAt.get());
    lookIk->SetLookAtWeight(1);
  }
}

void handleIk::LeaveIk() {
  Find();
  if (ik) {
    ik->SetIkPositionWeight(engine::IkGoal::LeftHand, 0);
    ik->SetIkPositionWeight(engine::IkGoal::RightHand, 0);
    ik->SetIkWeight(0);
  }
  if (lookIk) lookIk->SetLookAtWeight(0);
}

}  // namespace cumbre
