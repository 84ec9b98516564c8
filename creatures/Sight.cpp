/*
 * Picks a tagged object out of a sphere overlap; the first match wins, so neither distance nor
 * anything standing between affects the choice.
 */
#include "creatures/Sight.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace cumbre {

engine::Transform* FindTaggedInSphere(engine::Context& context, engine::Vec3 center, float radius,
                                      engine::LayerMask mask,
                                      const std::vector<std::string>& tags) {
  // No collider could match an empty list, so the physics query is skipped.
  if (tags.empty()) return nullptr;
  for (const engine::Collider* hit :
       engine::PhysicsWorld::Of(context).OverlapSphere(center, radius, mask)) {
    if (std::find(tags.begin(), tags.end(), hit->object().tag()) != tags.end()) {
      return &hit->object().transform();
    }
  }
  return nullptr;
}

}  // namespace cumbre
