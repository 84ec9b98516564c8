#pragma once
// The static geometry of a scene, as the navmesh bake sees it.
#include "engine/nav/NavGeometry.h"

namespace engine {

class World;

// The world-space triangles of the world's active static colliders: colliders without a rigid
// body or with a kinematic one, not triggers, and not on a navigation agent or a moving
// character. Boxes are exact; spheres and capsules are their convex hulls; meshes are taken as
// they are (their fronts wound as NavGeometry says).
NavGeometry CollectStaticGeometry(World& world);

}  // namespace engine
