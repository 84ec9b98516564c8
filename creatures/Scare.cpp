#include "creatures/Scare.h"

#include "creatures/AIController.h"
#include "creatures/Vision.h"
#include "engine/core/Log.h"

namespace cumbre {

namespace {

constexpr float kScareDamp = 0.2f;

}  // namespace

void Scare::ExecuteState() {
  if (!ai()) return;
  ClearOwner(false);
  ai()->useRoot = false;
  SetAccion(idScareAnim);
  // A result from before the fright may be stale: the first frame looks again.
  if (ai()->vision) ai()->vision->Expire();
  isInit = true;
}

void Scare::Tick() {
  if (!isInit) return;
  Locomotion(0, kScareDamp);
  if (OpponentInSight()) return;
  engine::log::Info("se fue el bicho que nos asustaba");
  GoIdle();
}

void Scare::StopState() {
  isInit = false;
  SetEnabled(false);
}

void Scare::Describe(engine::TypeBuilder<Scare>& t) {
  DescribeBase(t);
  t.Field("idScareAnim", &Scare::idScareAnim);
  t.Method("SetAnimation", &Scare::SetAnimation);
}

}  // namespace cumbre
