/*
 * Passes a trigger's enter and exit events on to the linked keeper as the other collider's
 * transform. The keeper does the tag check and the counting; without one, nothing happens.
 */
#include "train/ColTrain.h"

#include "engine/physics/Collider.h"

namespace cumbre {

void ColTrain::OnTriggerEnter(engine::Collider& other) {
  if (hitTrain) hitTrain->AddPlayer(other.transform());
}

void ColTrain::OnTriggerExit(engine::Collider& other) {
  if (hitTrain) hitTrain->RemovePlayer(other.transform());
}

void ColTrain::Describe(engine::TypeBuilder<ColTrain>& t) {
  t.Field("hitTrain", &ColTrain::hitTrain);
}

}  // namespace cumbre
