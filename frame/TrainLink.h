#pragma once
// What the creatures ask of the train: how many players ride it and a strike on it. The train's
// component sits beside the creatures and implements every operation with `override`; the scene
// hands it to the creature that chases the train. Without one, nobody rides and strikes land on
// nothing.
#include "engine/core/Component.h"

namespace cumbre {

class TrainLink : public engine::Component {
 public:
  // The players riding the train now.
  virtual int Riders() const = 0;
  // One strike of `damage` on the train.
  virtual void DamageTrain(float damage) = 0;
};

}  // namespace cumbre
