#pragma once
// What a creature's detection sphere finds: the first collider, in the physics world's order,
// whose object carries one of the player tags.
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/fwd.h"

namespace cumbre {

// The transform of that collider's object; null when none is tagged so, or with no tags.
engine::Transform* FindTaggedInSphere(engine::Context& context, engine::Vec3 center, float radius,
                                      engine::LayerMask mask, const std::vector<std::string>& tags);

}  // namespace cumbre
