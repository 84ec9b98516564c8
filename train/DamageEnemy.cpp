/*
 * Scales a hit by this collider's multiplier and raises it on the hub, naming this transform as
 * the damage source while the event runs.
 */
#include "train/DamageEnemy.h"

#include <utility>

#include "engine/core/Log.h"
#include "frame/ManageEvent.h"

namespace cumbre {

void DamageEnemy::CatchDamage(float damage) {
  engine::log::Info("setDamageEnemy = {}", damage);
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  // The earlier source is put back afterwards, so a hit raised from inside another hit's listener
  // leaves the outer one's source intact.
  const engine::Transform* outer = std::exchange(hub->damageSource, &transform());
  ManageEvent::Emit(&ManageEvent::SetDamageEnemy, "SetDamageEnemy", damage * modifierDamage);
  hub->damageSource = outer;
}

void DamageEnemy::Describe(engine::TypeBuilder<DamageEnemy>& t) {
  t.Field("modifierDamage", &DamageEnemy::modifierDamage);
  t.Method("CatchDamage", &DamageEnemy::CatchDamage);
}

}  // namespace cumbre
