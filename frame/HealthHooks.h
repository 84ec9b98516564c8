#pragma once
// What the local player's health asks of the folders above the frame: the character's motor and
// controller, its touch controls, the sound player and the screen distortion. The local
// character's controller implements it (as the replication component implements
// PlayerReplication); the health finds it on the game manager's `jugador`.
#include "engine/core/Math.h"

namespace cumbre {

class HealthHooks {
 public:
  // The chosen character's damage multiplier (its motor's `dureza`).
  virtual float Dureza() const = 0;
  // Inside a scripted action (the controller's `haciendo`): hits are dropped then.
  virtual bool Haciendo() const = 0;
  // Asks the motor for a knock-back along `direction` with its own curve; the motor may refuse.
  virtual void ThrowAway(engine::Vec3 direction) = 0;
  // The hurt sound of the character's gender, at the character.
  virtual void PlayHurtSound() = 0;
  // The screen distortion pulse of a hit.
  virtual void HurtPlayer(float amountReach, float timeToReachDis, float timeToReachOrigen,
                          float timeToWaitInDistortion) = 0;
  // Ends any scripted action and gives control back (the controller's Reset).
  virtual void ResetControl() = 0;
  // Death: blocks the action buttons, stops the run, locks the stick and clears the short
  // reactions (`mascara`, `haciendo1`).
  virtual void LockControls() = 0;
  // Revival: stops the run and starts the getting-up action ("accion" 2) with root-position
  // strength `fuerzaAnim`, turning back to straight.
  virtual void StartGettingUp(float fuerzaAnim) = 0;
  // The getting-up animation may end ("accion" 0).
  virtual void EndGettingUp() = 0;
  // End of revival: unlocks the stick, ends the action, root-position strength back to 1.
  virtual void UnlockControls() = 0;

 protected:
  ~HealthHooks() = default;
};

}  // namespace cumbre
