#pragma once
// Lifts an object that has sunk into the ground: while the probe segment from `start` to `end`
// touches no ground, the object rises.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/fwd.h"

namespace cumbre {

class FixGround : public engine::Component {
 public:
  engine::Ref<engine::Transform> start;
  engine::Ref<engine::Transform> end;
  engine::LayerMask layerGround;
  float speedToUp = 50;  // units per second

  void LateTick() override;

  static void Describe(engine::TypeBuilder<FixGround>& t);
};

}  // namespace cumbre
