#pragma once
// A collider of the monster that the turret's bullets can hurt: each hit it takes is passed to
// the hub's SetDamageEnemy, scaled by the collider's own multiplier (a weak spot, an armoured
// plate).
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace cumbre {

class DamageEnemy : public engine::Component {
 public:
  float modifierDamage = 1;

  // Logs the hit and raises SetDamageEnemy with damage × modifierDamage.
  void CatchDamage(float damage);

  static void Describe(engine::TypeBuilder<DamageEnemy>& t);
};

}  // namespace cumbre
