/*
 * Hands what enters or leaves the trigger to the linked attacher, giving this zone's own transform
 * along with an entering object. Without an attacher both events do nothing.
 */
#include "train/ColliderPassenger.h"

#include "engine/physics/Collider.h"

namespace cumbre {

void ColliderPassenger::OnTriggerEnter(engine::Collider& other) {
  if (controlPassenger) controlPassenger->SetPassengerParent(other.object(), transform());
}

void ColliderPassenger::OnTriggerExit(engine::Collider& other) {
  if (controlPassenger) controlPassenger->RemovePassengerParent(other.object());
}

void ColliderPassenger::Describe(engine::TypeBuilder<ColliderPassenger>& t) {
  t.Field("controlPassenger", &ColliderPassenger::controlPassenger);
}

}  // namespace cumbre
