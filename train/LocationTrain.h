#pragma once
// The train-location button: points the off-screen pointer at the train.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/TargetPointer.h"

namespace cumbre {

class LocationTrain : public engine::Component {
 public:
  engine::Ref<TargetPointer> pointer;

  void ShowLocation();

  static void Describe(engine::TypeBuilder<LocationTrain>& t) {
    t.Field("pointer", &LocationTrain::pointer);
    t.Method("ShowLocation", &LocationTrain::ShowLocation);
  }
};

}  // namespace cumbre
