#pragma once
// Navigation-mesh utilities of a non-player character: points snapped onto the mesh, paths
// checked for completeness, and the agent's destination set at most once per `TimePath`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/nav/NavPath.h"

namespace cumbre {

class AIController;

class NavMeshController : public engine::Component {
 public:
  // Largest search radius when a destination or the character is snapped onto the mesh.
  static constexpr float kDestinationRadius = 20;
  static constexpr float kSelfRadius = 5;

  engine::Ref<AIController> controller;
  float TimePathCheck = 0;
  // Seconds between destination updates; 0: no limit.
  float TimePath = 0;
  engine::NavPath path;

  void SetTimeCheckPath(float timeCheck) { TimePath = timeCheck; }
  // Snaps `target` onto the mesh and heads the agent there; without a target, nothing.
  void SetDestination(engine::Transform* target);
  // Whether a complete path leads from the character (snapped onto the mesh) to `point`; the
  // path goes into `out`. A point with a coordinate that is not finite has none.
  bool IsPathAvailable(engine::Vec3 point, engine::NavPath& out);
  // Moves `point` to the mesh point found in the first of the radii 1, 2, ... `maxRadio` that
  // holds one and returns it; with none, the unchanged position.
  engine::Vec3 FixPointNavMesh(engine::Transform& point, float maxRadio) const;

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<NavMeshController>& t);
};

}  // namespace cumbre
