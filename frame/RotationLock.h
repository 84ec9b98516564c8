#pragma once
// Keeps an object just above a target with no rotation of its own (a marker that must not spin
// with what it follows).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class RotationLock : public engine::Component {
 public:
  static constexpr float kHeight = 0.5f;  // above the target, along world up

  engine::Ref<engine::Transform> obj;
  engine::Ref<engine::Transform> target;

  void LateTick() override;

  static void Describe(engine::TypeBuilder<RotationLock>& t) {
    t.Field("obj", &RotationLock::obj).Field("target", &RotationLock::target);
  }
};

}  // namespace cumbre
