/*
 * Keeps a character's navigation on the mesh by moving real transforms, not copies: SetDestination
 * shifts the target it is given, and IsPathAvailable shifts the character itself. Both do so
 * through FixPointNavMesh before they read the position they pass on.
 */
#include "creatures/NavMeshController.h"

#include <cmath>

#include "creatures/AIController.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"

namespace cumbre {

void NavMeshController::OnCreate() {
  if (!controller) controller = engine::Ref<AIController>(GetComponent<AIController>());
}

void NavMeshController::SetDestination(engine::Transform* target) {
  if (!target) {
    engine::log::Error("'{}' NavMeshController: no hay objetivo; the agent keeps its path",
                       object().name());
    return;
  }
  // Runs on each call, ahead of the time limit, so the target can move even when the agent is
  // given no new destination.
  FixPointNavMesh(*target, kDestinationRadius);
  engine::NavAgent* agent = GetComponent<engine::NavAgent>();
  if (!agent) return;
  if (TimePath > 0) {
    // With `TimePath` 0.5, a destination set at 10.0 s blocks further ones until 10.5 s. A pending
    // path also returns, but without moving the limit, so the next call can try again.
    if (TimePathCheck > clock().time() || agent->pathPending()) return;
    TimePathCheck = clock().time() + TimePath;
  }
  agent->SetDestination(target->position());
}

bool NavMeshController::IsPathAvailable(engine::Vec3 point, engine::NavPath& out) {
  // Cleared first, so that a rejected point does not leave the caller with an earlier path.
  out.Clear();
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
  FixPointNavMesh(transform(), kSelfRadius);
  engine::Navigation::Of(context()).CalculatePath(transform().position(), point, out);
  return out.status == engine::PathStatus::Complete;
}

engine::Vec3 NavMeshController::FixPointNavMesh(engine::Transform& point, float maxRadio) const {
  const engine::Navigation& navigation = engine::Navigation::Of(context());
  const engine::Vec3 at = point.position();
  // Widening step by step prefers a mesh point close by. A `maxRadio` of 2.5 tries radii 1 and 2;
  // one below 1 tries none.
  for (float radius = 1; radius <= maxRadio; ++radius) {
    const engine::NavHit hit = navigation.SamplePosition(at, radius);
    if (!hit.hit) continue;
    point.SetPosition(hit.position);
    return hit.position;
  }
  return at;
}

void NavMeshController::Describe(engine::TypeBuilder<NavMeshController>& t) {
  t.Field("controller", &NavMeshController::controller)
      .Field("TimePath", &NavMeshController::TimePath);
  t.Method("SetTimeCheckPath", &NavMeshController::SetTimeCheckPath);
}

}  // namespace cumbre
