#pragma once
// The scene's navmesh settings. When the scene is built, this component bakes (or loads from
// the cache) the navmesh of the scene's static colliders for the client's navigation.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/nav/NavSettings.h"

namespace engine {

class NavMeshSurface : public Component {
 public:
  // Before the game's components, so agents placed by their hooks find the mesh.
  static constexpr int kExecutionOrder = -5000;

  float agentRadius = NavSettings{}.agentRadius;
  float agentHeight = NavSettings{}.agentHeight;
  float maxClimb = NavSettings{}.maxClimb;
  float maxSlope = NavSettings{}.maxSlope;
  float cellSize = NavSettings{}.cellSize;
  float cellHeight = NavSettings{}.cellHeight;
  int tileSize = NavSettings{}.tileSize;
  float minRegionArea = NavSettings{}.minRegionArea;

  NavSettings settings() const;
  void OnCreate() override;

  static void Describe(TypeBuilder<NavMeshSurface>& t);
};

}  // namespace engine
