#pragma once
// The local player's health, held by the game manager (`ph`). It counts wounds (0 unhurt, 100
// dead), applies the hits the hub's AttackPlayer brings (and those a train ride passes on),
// shows them with the blood overlay and the life bar, heals them after a quiet spell, kills the
// player at 100 wounds and brings the player back at a revival point when the revive button is
// pressed. It works on the local player alone; the other clients learn of the death and the
// revival through the character's replication ("DeadRpc", "RisinRpc").
//
// It reaches the character, its touch controls and the hurt effects through HealthHooks, which
// the character's controller implements.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "frame/Eventos.h"
#include "frame/HealthHooks.h"
#include "frame/RisingPoint.h"

namespace engine {
class Image;
}

namespace cumbre {

class playerHealth : public engine::Component {
 public:
  static constexpr float kDeadWounds = 100;
  // How long the overlay takes to settle after a hit, after a lethal hit and during a revival.
  static constexpr float kHitFade = 0.3f;
  static constexpr float kLethalFade = 0.25f;
  static constexpr float kReviveFade = 2;
  // The flash of a hit sits this far above the wounds' overlay alpha.
  static constexpr float kFlash = 0.2f;
  // The revival: "accion" 2 for kGetUpTime, then the rest of the getting up.
  static constexpr float kGetUpTime = 2;
  static constexpr float kStandTime = 2.2f;
  static constexpr float kSettleTime = 0.4f;

  // The train's health bar; its fill shields a rider (a missing bar shields nothing).
  engine::Ref<engine::Image> barHealTrain;
  // Wounds, 0..100; 100 is death.
  float heridas = 0;
  // Root-position strength of the getting-up animation.
  float fuerzaAnim = 1;
  engine::Ref<engine::Image> blood;
  engine::Ref<engine::Image> heal;
  engine::Ref<engine::Image> lifebar;
  // On-screen buttons hidden while dead.
  std::vector<engine::Ref<engine::Transform>> hideButton;
  engine::Color OriginalColor{1, 0, 0, 1};
  engine::Color DeadColor{0.3f, 0, 0, 1};
  engine::Ref<Eventos> eventoMorir;
  // May be empty.
  engine::Ref<Eventos> eventoRecusitar;
  float timeToWaitBeforeHeal = 4;
  float timeToReachHeal = 10;
  // The pack of revival points (ControlRising) to revive at.
  std::string PackPointId;
  // The revival point of the current revival; none when the pack has no point for this player.
  engine::Ref<RisingPoint> point;
  bool muerto = false;
  // Hits apply even while the controller is busy (the turret sets it); death clears it.
  bool forceDamage = false;
  bool isOnTrain = false;
  // The character's damage multiplier, taken at the first tick.
  float dureza = 1;
  // The duration the overlay fade reads on every step.
  float timeToReach = kHitFade;

  // A hit: `damage` before toughness, `direction` the knock-back's.
  void Damage(float damage, engine::Vec3 direction);
  void IsOnTrain(bool b) { isOnTrain = b; }
  // The revive button: revives a dead player; nothing while alive or while reviving.
  void CheckRevive();
  // Chooses the revival point and runs the revival (`timeToWait` is not used).
  void Resucitar(float timeToWait);
  void Botones(bool mostrar);
  void StopHeal();
  void ReachDamage(float alpha, float reach);
  void ReachHeal(float reach);
  // Unhurt and alive, the overlays clear.
  void Reset();

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<playerHealth>& t);

 private:
  HealthHooks* Control() const;
  float TrainShield() const;
  void ShowHit();
  void SetState();
  void EjecutarMuerte();
  void PlaceAtPoint();
  void SetBloodAlpha(float alpha);
  void SetLifebar(float fill);

  engine::Routine WatingToHeal();
  engine::Routine ReachAlphaDamage(float alpha);
  engine::Routine IReachaHeal(float reach);
  engine::Routine IResucitar(float timeToWait);
};

}  // namespace cumbre
