#pragma once
// On a passenger zone's trigger: tells the train's passenger attacher what enters and leaves.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "train/TrainAttachPassenger.h"

namespace cumbre {

class ColliderPassenger : public engine::Component {
 public:
  engine::Ref<TrainAttachPassenger> controlPassenger;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<ColliderPassenger>& t);
};

}  // namespace cumbre
