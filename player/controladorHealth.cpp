// The controller's side of the local player's health: the character's toughness and knock-back,
// the hurt effects, and the touch controls locked at death and given back at revival.
#include "audio/SoundManager.h"
#include "camera/ManagePostProcessing.h"
#include "engine/anim/Animator.h"
#include "frame/ManageGame.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/motor.h"
#include "player/myJoystick.h"

namespace cumbre {

namespace {

// The hurt sound: full volume, heard everywhere, fully positional.
constexpr float kHurtVolume = 1;
constexpr float kHurtSpatialBlend = 1;
constexpr const char* kHurtTemplate = "global";
// The getting-up action of a revival.
constexpr int kGetUpAction = 2;

}  // namespace

float controlador::Dureza() const {
  return motor ? motor->dureza : 1;
}

void controlador::ThrowAway(engine::Vec3 direction) {
  if (motor) motor->ThrowAway({direction, false, {}, 0, 0});
}

void controlador::PlayHurtSound() {
  ManageGame* game = Game();
  if (!game || !game->sm) return;
  const auto& clips = genero == Genero::Female ? game->sm->hutrFemale : game->sm->hurtMale;
  game->sm->PlayClipAtPoint(transform().position(), kHurtVolume, 0, 0, clips, kHurtTemplate, {},
                            kHurtSpatialBlend);
}

void controlador::HurtPlayer(float amountReach, float timeToReachDis, float timeToReachOrigen,
                             float timeToWaitInDistortion) {
  ManageGame* game = Game();
  if (game && game->mpp) {
    game->mpp->HurtPlayer(amountReach, timeToReachDis, timeToReachOrigen, timeToWaitInDistortion);
  }
}

void controlador::LockControls() {
  if (inputMobile) {
    inputMobile->block = true;
    inputMobile->Correr(false);
  }
  ManageGame* game = Game();
  if (game && game->joystick) game->joystick->Lock();
  mascara = false;
  haciendo1 = false;
}

void controlador::StartGettingUp(float fuerzaAnim) {
  if (inputMobile) inputMobile->Correr(false);
  haciendo = true;
  restaurarRotacion = true;
  fuerzaRootPosition = fuerzaAnim;
  if (anim) anim->SetInt(kAccion, kGetUpAction);
}

void controlador::EndGettingUp() {
  if (anim) anim->SetInt(kAccion, 0);
}

void controlador::UnlockControls() {
  ManageGame* game = Game();
  if (game && game->joystick) game->joystick->Unlock();
  Reset();
  fuerzaRootPosition = 1;
}

}  // namespace cumbre
