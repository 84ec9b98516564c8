/*
 * Runs a timed rest: entering the state sets the seated pose and a deadline, and each tick holds
 * the walk at zero, tests that deadline and then picks the pose from what is in sight. When the
 * time is up, RestOver either hands the character to the patrol state or starts another rest.
 * `isInit` gates the ticks between entry and StopState.
 */
#include "creatures/Idle.h"

#include "creatures/AIController.h"
#include "creatures/SetPositionNpc.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace cumbre {

namespace {

constexpr float kRestDamp = 0.2f;
constexpr int kSeated = 1;
constexpr int kScared = 3;

}  // namespace

void Idle::ExecuteState() {
  if (!ai()) return;
  ClearOwner(true);
  ai()->useRoot = false;
  isInfinity = timeIdle == 0;
  // An absolute clock time: entered at 100 s with `timeIdle` 8, the rest ends on the first tick at
  // or after 108 s.
  if (!isInfinity) timeIdleCheck = clock().time() + timeIdle;
  if (engine::Animator* animator = anim(); animator && animator->HasParameter("sit")) {
    animator->SetTrigger("sit");
  }
  SetAccion(kSeated);
  isInit = true;
}

void Idle::Tick() {
  if (!isInit || !ai()) return;
  ai()->useRoot = true;
  Locomotion(0, kRestDamp);
  if (!isInfinity && clock().time() >= timeIdleCheck) RestOver();
  // After a possible switch to patrolling: this frame's pose is the sight test's.
  SetAccion(OpponentInSight() ? kScared : kSeated);
}

void Idle::RestOver() {
  engine::log::Info("vamos a pasar al estado patrol");
  StateController* patrol = ai()->FindStateNamed("patrol");
  // Only the client that runs the character leaves; the others rest on until it tells them.
  if (!patrol || !ai()->IamControllingThis()) {
    // Waits a whole further rest before asking again; otherwise the expired deadline would bring
    // every tick back here.
    timeIdleCheck = clock().time() + timeIdle;
    return;
  }
  // Patrol copies the controller's SelectedWaypoint as it is entered, so the waypoint is settled
  // before the state changes.
  ai()->SetWaypoint();
  ai()->SetState(patrol->idState, false);
}

void Idle::StopState() {
  isInit = false;
  // A slide still running would go on moving the character after it has left the seat.
  if (ai() && ai()->setPositionNpc) ai()->setPositionNpc->ForceStop();
  SetEnabled(false);
}

void Idle::Posicionar() {
  if (!enabled() || !ai() || !ai()->setPositionNpc || !point) return;
  engine::Transform& self = ai()->transform();
  // Only the seat's heading is taken; the pitch passed is 0.
  ai()->setPositionNpc->SetParameterAndStart(
      ParametrosPosNpc(typeMove, &self, self.position(), point->position(), kAlignSpeed,
                       kAlignSpeed, true, false, {0, point->eulerAngles().y}));
  engine::log::Info("posicionando por animacion");
}

void Idle::Describe(engine::TypeBuilder<Idle>& t) {
  DescribeBase(t);
  t.Field("timeIdle", &Idle::timeIdle)
      .Field("point", &Idle::point)
      .Field("typeMove", &Idle::typeMove);
  t.Method("ApplyAnimation", &Idle::ApplyAnimation);
}

}  // namespace cumbre
