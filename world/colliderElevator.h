#pragma once
// On an elevator's passenger trigger: tells the elevator what enters and leaves it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "world/PickupObj.h"

namespace cumbre {

class colliderElevator : public engine::Component {
 public:
  engine::Ref<PickupObj> root;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<colliderElevator>& t);
};

}  // namespace cumbre
