/*
 * Gathers the component's fields into bake settings and starts the scene's navmesh build when the
 * component is created.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Registry.h"
#include "engine/nav/Navigation.h"

namespace engine {

NavSettings NavMeshSurface::settings() const {
  // Filled by position, so the order must match the members of NavSettings; two swapped floats
  // would still compile.
  return NavSettings{agentRadius, agentHeight, maxClimb, maxSlope,
                     cellSize,    cellHeight,  tileSize, minRegionArea};
}

void NavMeshSurface::OnCreate() {
  // The returned report can be dropped because Build logs its own failures.
  Navigation::Of(context()).BuildScene(settings());
}

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& t) {
  t.Field("agentRadius", &NavMeshSurface::agentRadius)
      .Field("agentHeight", &NavMeshSurface::agentHeight)
      .Field("maxClimb", &NavMeshSurface::maxClimb)
      .Field("maxSlope", &NavMeshSurface::maxSlope)
      .Field("cellSize", &NavMeshSurface::cellSize)
      .Field("cellHeight", &NavMeshSurface::cellHeight)
      .Field("tileSize", &NavMeshSurface::tileSize)
      .Field("minRegionArea", &NavMeshSurface::minRegionArea);
}

}  // namespace engine
