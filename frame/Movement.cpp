/*
 * Adds velocity times frame time each tick, along the world axes.
 */
#include "frame/Movement.h"

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"

namespace cumbre {

void Movement::Tick() {
  transform().Translate(movementVector * clock().deltaTime(), engine::Space::World);
}

}  // namespace cumbre
