#pragma once
// On a carrying zone's trigger: tells its keeper what enters and leaves it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "train/HitByTrain.h"

namespace cumbre {

class ColTrain : public engine::Component {
 public:
  engine::Ref<HitByTrain> hitTrain;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<ColTrain>& t);
};

}  // namespace cumbre
