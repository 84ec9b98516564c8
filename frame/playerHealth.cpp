/*
 * Turns hits into wounds, screen effects, death and revival for the local player. Damage adds to
 * heridas, SetState then picks healing or EjecutarMuerte, and ShowHit draws the result. Healing
 * and overlay fades are named routines that write heridas and the blood alpha frame by frame, so a
 * new hit has to stop them before starting its own. Death sets muerto, which keeps ordinary hits
 * out until Resucitar has run IResucitar through to Reset.
 */
#include "frame/playerHealth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "frame/ControlRising.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/pausa.h"

namespace cumbre {

namespace {

constexpr const char* kWatingToHeal = "WatingToHeal";
constexpr const char* kReachAlphaDamage = "ReachAlphaDamage";
constexpr const char* kIReachaHeal = "IReachaHeal";
constexpr const char* kIResucitar = "IResucitar";
// The distortion of a hit: its strength per wound, the times to reach it after a hit and after
// a lethal one, and the time back to normal.
constexpr float kDistortionPerWound = 0.01f * 2.5f;
constexpr float kDistortionReach = 0.3f;
constexpr float kLethalDistortionReach = 0.2f;
constexpr float kDistortionBack = 3;

bool Finite(engine::Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The clamp matters for the flash of a hit: 90 wounds ask for 0.9 + 0.2 = 1.1 and get 1.
void SetAlpha(engine::Image* image, float alpha) {
  if (image) image->color.a = std::clamp(alpha, 0.0f, 1.0f);
}

// The progress of a fade `elapsed` seconds into `duration`; a fade without length is over.
float Progress(float elapsed, float duration) {
  return duration > 0 ? elapsed / duration : 1;
}

}  // namespace

HealthHooks* playerHealth::Control() const {
  const ManageGame* game = Game();
  engine::Object* character = game ? game->jugador.get() : nullptr;
  return character ? character->GetComponent<HealthHooks>() : nullptr;
}

void playerHealth::OnStart() {
  SetLifebar(1);
  SetAlpha(blood.get(), 0);
  SetAlpha(heal.get(), 0);
  if (HealthHooks* control = Control()) dureza = control->Dureza();
}

void playerHealth::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->IsOnTrain.AddListener(this, &playerHealth::IsOnTrain);
  hub->AttackPlayer.AddListener(this, &playerHealth::Damage);
}

void playerHealth::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->IsOnTrain.RemoveListener(this, &playerHealth::IsOnTrain);
  hub->AttackPlayer.RemoveListener(this, &playerHealth::Damage);
}

float playerHealth::TrainShield() const {
  return barHealTrain ? barHealTrain->fillAmount() : 0;
}

void playerHealth::Damage(float damage, engine::Vec3 direction) {
  // Rejecting NaN here keeps it out of heridas, where std::clamp would not remove it and the
  // comparisons with kDeadWounds would fail.
  if (!std::isfinite(damage) || damage < 0 || !Finite(direction)) {
    engine::log::Warn("'{}': a hit of {} towards ({}, {}, {}) is not a hit; it is dropped",
                      object().name(), damage, direction.x, direction.y, direction.z);
    return;
  }
  const float shield = TrainShield();
  engine::log::Info("{} extra damage", 1 - shield);
  float amount = dureza * damage;
  HealthHooks* control = Control();
  if (isOnTrain) {
    // With dureza 1, a hit of 20 and a bar at 0.75, the rider takes 20 * 0.25 = 5. A rider is not
    // thrown either.
    amount *= 1 - shield;
  } else if (control) {
    control->ThrowAway(direction);
  }
  // forceDamage bypasses both tests. The knock-back above has already been applied, so a hit
  // dropped here can still push the character.
  if (!forceDamage && (muerto || (control && control->Haciendo()))) return;
  heridas = std::clamp(heridas + amount, 0.0f, kDeadWounds);
  if (control) control->PlayHurtSound();
  // SetState must come first: its StopHeal would otherwise stop the overlay fade that ShowHit
  // starts.
  SetState();
  ShowHit();
}

void playerHealth::ShowHit() {
  const float wounds = heridas * 0.01f;
  HealthHooks* control = Control();
  if (heridas < kDeadWounds) {
    // The flash is set before the fade starts, because the fade begins from the overlay's current
    // alpha. At 30 wounds it jumps to 0.5 and settles at 0.3 within 0.3 seconds, while the life
    // bar drops to 0.7.
    SetBloodAlpha(wounds + kFlash);
    if (control)
      control->HurtPlayer(heridas * kDistortionPerWound, kDistortionReach, kDistortionBack, 0);
    ReachDamage(wounds, kHitFade);
    SetLifebar(std::abs(wounds - 1));
    return;
  }
  ReachDamage(wounds, kLethalFade);
  if (control) {
    control->HurtPlayer(heridas * kDistortionPerWound, kLethalDistortionReach, kDistortionBack, 0);
  }
  SetLifebar(0);
}

void playerHealth::SetState() {
  // A new hit cancels the pending wait and any healing under way, so the quiet spell starts over.
  StopHeal();
  if (blood) {
    const float alpha = blood->color.a;
    blood->color = heridas < kDeadWounds ? OriginalColor : DeadColor;
    blood->color.a = alpha;
  }
  if (heridas >= kDeadWounds) {
    // A forced hit on a player already dead ends here, so the death is not announced twice.
    if (muerto) return;
    ManageEvent::Emit(&ManageEvent::PlayerIsDead, "PlayerIsDead");
    EjecutarMuerte();
    return;
  }
  muerto = false;
  StartRoutine(kWatingToHeal, WatingToHeal());
}

void playerHealth::EjecutarMuerte() {
  StopHeal();
  forceDamage = false;
  HealthHooks* control = Control();
  if (control) control->ResetControl();
  ManageEvent::Emit(&ManageEvent::BlindEnemy, "BlindEnemy", true);
  muerto = true;
  ManageGame* game = Game();
  // Closing the pause menu restarts time and sound, which an offline pause may have stopped. The
  // lock follows, so whatever the menu's Reanudar listeners do to the controls comes before it.
  if (game && game->ps) game->ps->Paused(false);
  if (control) control->LockControls();
  Botones(false);
  if (eventoMorir) eventoMorir->Accion();
  if (game && game->dataMultiplayerMine) game->dataMultiplayerMine->Dead();
  context().journal().Record("player", {{"what", "dead"}, {"object", object().name()}});
}

void playerHealth::CheckRevive() {
  Resucitar(0);
}

void playerHealth::Resucitar(float timeToWait) {
  // muerto stays true until the routine's final Reset, so the running check is what keeps a second
  // press from starting the revival over.
  if (!muerto || IsRoutineRunning(kIResucitar)) return;
  const ManageGame* game = Game();
  point = game && game->cr ? game->cr->GetPointByID(PackPointId, game->ourPointId) : nullptr;
  StartRoutine(kIResucitar, IResucitar(timeToWait));
}

// The getting up takes 2 + 2.2 + 0.4 = 4.6 seconds, with buttons and controls given back only at
// the end. Control() is asked again after waiting, since the character may have changed while the
// routine was suspended.
engine::Routine playerHealth::IResucitar(float /*timeToWait*/) {
  ManageGame* game = Game();
  if (game && game->dataMultiplayerMine) game->dataMultiplayerMine->Rising();
  engine::AudioListener::SetPause(false);
  engine::AudioListener::SetVolume(1);
  context().clock().SetTimeScale(1);
  if (eventoRecusitar) eventoRecusitar->Accion();
  ReachDamage(0, kReviveFade);
  if (HealthHooks* control = Control()) control->StartGettingUp(fuerzaAnim);
  PlaceAtPoint();
  co_await engine::WaitSeconds{kGetUpTime};
  if (HealthHooks* control = Control()) control->EndGettingUp();
  co_await engine::WaitSeconds{kStandTime};
  co_await engine::WaitSeconds{kSettleTime};
  Botones(true);
  if (HealthHooks* control = Control()) control->UnlockControls();
  ManageEvent::Emit(&ManageEvent::BlindEnemy, "BlindEnemy", false);
  Reset();
  context().journal().Record("player", {{"what", "revived"}, {"object", object().name()}});
}

// The local character's body goes to the point's position, turned to its yaw alone.
void playerHealth::PlaceAtPoint() {
  const ManageGame* game = Game();
  engine::Object* character = game ? game->jugador.get() : nullptr;
  if (!point) {
    engine::log::Warn("'{}': no revival point {} in pack \"{}\"; the player revives where it lies",
                      object().name(), game ? game->ourPointId : 0, PackPointId);
    return;
  }
  if (!character) return;
  // The transform the point refers to wins over the point's own. Only its yaw is kept: angles of
  // (20, 90, 0) become (0, 90, 0), so a tilted point does not tilt the character.
  const engine::Transform& at = point->point ? *point->point : point->transform();
  const engine::Quat yaw = engine::FromEuler({0, at.eulerAngles().y, 0});
  if (auto* body = character->GetComponent<engine::Rigidbody>()) {
    body->SetPosition(at.position());
    body->SetRotation(yaw);
    return;
  }
  character->transform().SetPosition(at.position());
  character->transform().SetRotation(yaw);
}

void playerHealth::Botones(bool mostrar) {
  for (const auto& button : hideButton) {
    if (button) button->object().SetActive(mostrar);
  }
}

// Halts the routines where they are: wounds and overlay keep the values last reached.
void playerHealth::StopHeal() {
  StopRoutine(kWatingToHeal);
  StopRoutine(kIReachaHeal);
  StopRoutine(kReachAlphaDamage);
}

void playerHealth::ReachDamage(float alpha, float reach) {
  // Set before the restart because the fade takes its duration from this field, not from a
  // parameter.
  timeToReach = reach;
  RestartRoutine(kReachAlphaDamage, ReachAlphaDamage(alpha));
}

void playerHealth::ReachHeal(float reach) {
  RestartRoutine(kIReachaHeal, IReachaHeal(reach));
}

// Wounds and overlay fall together over the same time: with the default 4 and 10 seconds the
// player is unhurt about 14 seconds after the last hit. Neither call stops this routine itself.
engine::Routine playerHealth::WatingToHeal() {
  co_await engine::WaitSeconds{timeToWaitBeforeHeal};
  ReachDamage(0, timeToReachHeal);
  ReachHeal(timeToReachHeal);
}

engine::Routine playerHealth::ReachAlphaDamage(float alpha) {
  const float from = blood ? blood->color.a : 0;
  float elapsed = 0;
  // The first step draws the starting alpha. Going from 0.5 to 0.3 in 0.3 seconds, the alpha is
  // 0.4 after 0.15 seconds.
  for (float t = 0; t < 1; t = Progress(elapsed, timeToReach)) {
    SetBloodAlpha(from + (alpha - from) * std::clamp(t, 0.0f, 1.0f));
    elapsed += clock().deltaTime();
    co_await engine::WaitFrame{};
  }
  SetBloodAlpha(alpha);
}

engine::Routine playerHealth::IReachaHeal(float reach) {
  // The start value is captured once, so wounds added during healing would be overwritten on the
  // next step if SetState did not stop this routine. Healing 40 wounds over 10 seconds leaves 30
  // after 2.5 seconds, with the bar at 0.7.
  const float from = heridas;
  float elapsed = 0;
  for (float t = 0; t < 1; t = Progress(elapsed, reach)) {
    heridas = from * (1 - std::clamp(t, 0.0f, 1.0f));
    SetLifebar(std::abs(heridas * 0.01f - 1));
    elapsed += clock().deltaTime();
    co_await engine::WaitFrame{};
  }
  heridas = 0;
  SetLifebar(1);
  SetBloodAlpha(0);
}

void playerHealth::Reset() {
  StopRoutine(kReachAlphaDamage);
  heridas = 0;
  SetLifebar(1);
  // OriginalColor replaces the death colour but brings its own alpha, so the overlay has to be
  // hidden again right after.
  if (blood) blood->color = OriginalColor;
  SetBloodAlpha(0);
  SetAlpha(heal.get(), 0);
  muerto = false;
}

void playerHealth::SetBloodAlpha(float alpha) {
  SetAlpha(blood.get(), alpha);
}

void playerHealth::SetLifebar(float fill) {
  if (lifebar) lifebar->SetFillAmount(fill);
}

void playerHealth::Describe(engine::TypeBuilder<playerHealth>& t) {
  t.Field("barHealTrain", &playerHealth::barHealTrain)
      .Field("fuerzaAnim", &playerHealth::fuerzaAnim)
      .Field("blood", &playerHealth::blood)
      .Field("heal", &playerHealth::heal)
      .Field("lifebar", &playerHealth::lifebar)
      .Field("hideButton", &playerHealth::hideButton)
      .Field("OriginalColor", &playerHealth::OriginalColor)
      .Field("DeadColor", &playerHealth::DeadColor)
      .Field("eventoMorir", &playerHealth::eventoMorir)
      .Field("eventoRecusitar", &playerHealth::eventoRecusitar)
      .Field("timeToWaitBeforeHeal", &playerHealth::timeToWaitBeforeHeal)
      .Field("timeToReachHeal", &playerHealth::timeToReachHeal)
      .Field("PackPointId", &playerHealth::PackPointId);
  t.Method("CheckRevive", &playerHealth::CheckRevive)
      .Method("Resucitar", &playerHealth::Resucitar)
      .Method("Botones", &playerHealth::Botones)
      .Method("IsOnTrain", &playerHealth::IsOnTrain)
      .Method("StopHeal", &playerHealth::StopHeal)
      .Method("ReachHeal", &playerHealth::ReachHeal)
      .Method("Reset", &playerHealth::Reset);
}

}  // namespace cumbre
