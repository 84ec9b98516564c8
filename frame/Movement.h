#pragma once
// Moves this object at a constant world velocity.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace cumbre {

class Movement : public engine::Component {
 public:
  engine::Vec3 movementVector{0, 0, 0};  // units per second

  void Tick() override;

  static void Describe(engine::TypeBuilder<Movement>& t) {
    t.Field("movementVector", &Movement::movementVector);
  }
};

}  // namespace cumbre
