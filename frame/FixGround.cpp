/*
 * Every late tick casts a line between the two probe transforms and raises this object while no
 * ground is hit.
 */
#include "frame/FixGround.h"

#include "engine/core/Clock.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

namespace cumbre {

void FixGround::Describe(engine::TypeBuilder<FixGround>& t) {
  t.Field("start", &FixGround::start)
      .Field("end", &FixGround::end)
      .Field("layerGround", &FixGround::layerGround)
      .Field("speedToUp", &FixGround::speedToUp);
}

void FixGround::LateTick() {
  if (!start || !end) return;
  const auto& physics = engine::PhysicsWorld::Of(context());
  if (physics.Linecast(start->position(), end->position(), layerGround,
                       engine::QueryTriggers::Ignore)) {
    return;
  }
  // At the default speed of 50, a 0.02 s frame lifts by 1 unit. World space keeps the lift
  // vertical on a tilted object.
  transform().Translate({0, speedToUp * clock().deltaTime(), 0}, engine::Space::World);
}

}  // namespace cumbre
