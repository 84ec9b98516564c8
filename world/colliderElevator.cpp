/*
 * Forwards trigger entries and exits to root, passing the other collider's transform; without a
 * root, both are ignored.
 */
#include "world/colliderElevator.h"

#include "engine/physics/Collider.h"

namespace cumbre {

void colliderElevator::OnTriggerEnter(engine::Collider& other) {
  if (root) root->EnterTrigger(other.transform());
}

void colliderElevator::OnTriggerExit(engine::Collider& other) {
  if (root) root->ExitTrigger(other.transform());
}

void colliderElevator::Describe(engine::TypeBuilder<colliderElevator>& t) {
  t.Field("root", &colliderElevator::root);
}

}  // namespace cumbre
