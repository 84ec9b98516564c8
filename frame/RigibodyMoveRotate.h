#pragma once
// Draws a rigid body towards a target's pose each physics step, through the body's own moves
// so that it pushes what it meets on the way.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace cumbre {

class RigibodyMoveRotate : public engine::Component {
 public:
  // The share of the remaining gap closed per second (times the step, at most all of it).
  static constexpr float kRate = 15;

  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Rigidbody> rb;

  void PhysicsTick() override;

  static void Describe(engine::TypeBuilder<RigibodyMoveRotate>& t) {
    t.Field("target", &RigibodyMoveRotate::target).Field("rb", &RigibodyMoveRotate::rb);
  }
};

}  // namespace cumbre
