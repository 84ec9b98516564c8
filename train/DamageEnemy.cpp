#include "train/DamageEnemy.h"

#include "engine/core/Log.h"
#include "frame/ManageEvent.h"

namespace cumbre {

void DamageEnemy::CatchDamage(float damage) {
  engine::log::Info("setDamageEnemy = {}", damage);
  ManageEvent::Emit(&ManageEvent::SetDamageEnemy, "SetDamageEnemy", damage * modifierDamage);
}

void DamageEnemy::Describe(engine::TypeBuilder<DamageEnemy>& t) {
  t.Field("modifierDamage", &DamageEnemy::modifierDamage);
  t.Method("CatchDamage", &DamageEnemy::CatchDamage);
}

}  // namespace cumbre
