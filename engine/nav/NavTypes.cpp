/*
 * Adds the agent and navmesh surface components to the global registry in one call.
 */
#include "engine/nav/NavTypes.h"

#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

void RegisterNavTypes() {
  Registry::Global().Register<NavAgent>();
  Registry::Global().Register<NavMeshSurface>();
}

}  // namespace engine
