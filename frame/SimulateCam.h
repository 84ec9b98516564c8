#pragma once
// Copies a target's world position and rotation onto this object every frame, each on request.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class SimulateCam : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  bool usePos = false;
  bool useRot = false;

  void Tick() override;

  static void Describe(engine::TypeBuilder<SimulateCam>& t) {
    t.Field("target", &SimulateCam::target)
        .Field("usePos", &SimulateCam::usePos)
        .Field("useRot", &SimulateCam::useRot);
  }
};

}  // namespace cumbre
