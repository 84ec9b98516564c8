/*
 * Lifts a character off the map by writing its position every frame. ExecuteJetPack first stops
 * the controller's transmission, swaps the visuals, plays the sound and disables gravity and
 * physics, then hands over to the IFLy routine. FlyOff is the entry through SummitFlight: it also
 * turns off the separate position and rotation flags before taking the same path.
 */
#include "player/JetPack.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "player/controlador.h"
#include "player/motor.h"

namespace cumbre {

void JetPack::ExecuteJetPack() {
  if (control) control->transmitir = false;
  ShowJetPack();
  PlaySound();
  HoldInTheAir();
  // A flight still running is stopped first, so two routines do not both write the position. The
  // new one measures its rise from the current height: restarted 30 units up, it ends 100 above
  // the first start.
  StopRoutine(kRoutine);
  StartRoutine(kRoutine, IFLy());
}

bool JetPack::FlyOff() {
  if (!control) return false;
  control->transmitir = false;
  control->transmitirRot = false;
  control->transmitirPos = false;
  ExecuteJetPack();
  return true;
}

void JetPack::ShowJetPack() {
  if (jetPack) jetPack->SetActive(true);
  if (control && control->anim) control->anim->SetTrigger(kFlyTrigger);
  for (const engine::Ref<engine::Transform>& hidden : DisableObj) {
    if (hidden) hidden->object().SetActive(false);
  }
}

void JetPack::PlaySound() const {
  const ManageGame* game = Game();
  if (!game || !game->sm) return;
  game->sm->PlayClipAtPoint(transform().position(), kVolume, kMinDistance, kMaxDistance, {},
                            kSoundTemplate, sound, kSpatialBlend);
}

// The flight places the character every frame: neither gravity nor the player's own movement
// may pull it back, during the flight or after it.
void JetPack::HoldInTheAir() const {
  if (control && control->motor) control->motor->noGravedad = true;
  if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = true;
}

engine::Routine JetPack::IFLy() {
  const engine::Vec3 start = transform().position();
  const engine::Vec3 target = start + engine::Vec3{0, kRise, 0};
  // A tiempo of 0 or less starts at 1, which skips the loop and with it the division by tiempo.
  float t = tiempo > 0 ? 0.0f : 1.0f;
  float elapsed = 0;
  while (t < 1) {
    // The clamp keeps a curve that overshoots from carrying the character below the start or past
    // the target. With the default curve and 3 seconds, 1.5 s gives 0.5, which is 35 units up.
    transform().SetPosition(start + (target - start) * std::clamp(curva.Evaluate(t), 0.0f, 1.0f));
    elapsed += clock().deltaTime();
    t = elapsed / tiempo;
    co_await engine::WaitFrame{};
  }
  // The loop ends without placing the character at t = 1, so the exact end point is set here.
  transform().SetPosition(target);
}

void JetPack::Describe(engine::TypeBuilder<JetPack>& t) {
  t.Field("control", &JetPack::control)
      .Field("jetPack", &JetPack::jetPack)
      .Field("curva", &JetPack::curva)
      .Field("tiempo", &JetPack::tiempo)
      .Field("sound", &JetPack::sound)
      .Field("DisableObj", &JetPack::DisableObj);
  t.Method("ExecuteJetPack", &JetPack::ExecuteJetPack);
}

}  // namespace cumbre
