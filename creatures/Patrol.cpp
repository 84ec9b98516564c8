/*
 * Walks the character to one waypoint and then rests it. Entry copies the selected waypoint, snaps
 * its point onto the mesh, moves the controller's target there and asks for a complete path; only
 * then does `isInit` let Tick walk. Arrival, or losing the destination, leads to idle.
 */
#include "creatures/Patrol.h"

#include <algorithm>

#include "creatures/AIController.h"
#include "creatures/NavMeshController.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace cumbre {

namespace {

constexpr float kWalkDamp = 0.2f;
constexpr int kWalking = 1;

}  // namespace

void Patrol::ExecuteState() {
  // StopState leaves this flag alone, so an early return below would otherwise let Tick run on
  // from an earlier walk.
  isInit = false;
  if (!ai()) return;
  SetAccion(kWalking);
  ClearOwner(true);
  ai()->useRoot = true;
  waypoint = ai()->SelectedWaypoint;
  if (!waypoint || !waypoint->point) return;
  if (ai()->navMeshController)
    ai()->navMeshController->FixPointNavMesh(*waypoint->point, kSnapRadius);
  // Follows the snap, so the target lands on the corrected point.
  if (ai()->target) ai()->target->SetPosition(waypoint->point->position());
  if (ai()->navMeshController &&
      ai()->navMeshController->IsPathAvailable(Destination(), ai()->path)) {
    isInit = true;
    return;
  }
  GoIdle();
}

engine::Vec3 Patrol::Destination() const {
  return ai()->target ? ai()->target->position() : waypoint->point->position();
}

void Patrol::Tick() {
  if (!isInit || !ai()) return;
  // Destination falls back to the waypoint's point, which must exist once the target is gone.
  if (!ai()->target && !waypoint->point) {
    GoIdle();
    return;
  }
  bool arrived = false;
  const bool moving =
      ai()->MoveTo(Destination(), arrived, kWalkSpeed, kTurnSpeed, kStopDistance, "front");
  // The waypoint's speed sets only the animation: 3 is cut to 2 and -1 becomes 0, while MoveTo
  // gets kWalkSpeed.
  Locomotion(moving ? std::clamp(waypoint->speed, 0.0f, kMaxLocomotion) : 0, kWalkDamp);
  if (!arrived) return;
  engine::log::Info("llegamos");
  GoIdle();
}

void Patrol::Describe(engine::TypeBuilder<Patrol>& t) {
  DescribeBase(t);
  t.Method("SetAnimation", &Patrol::SetAnimation);
}

}  // namespace cumbre
