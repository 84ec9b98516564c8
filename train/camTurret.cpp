/*
 * Turns a drag into the pitch and yaw of the turret's pivot, once a frame in LateTick. Activation
 * unlocks the aim, centres it and subscribes to setting changes; deactivation undoes the lock
 * state and the subscription. The drag's state lives in the component's fields, which a
 * short-lived DragReader works on, and Aim turns the smoothed result into clamped angles.
 */
#include "train/camTurret.h"

#include <algorithm>
#include <string>
#include <variant>

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"

namespace cumbre {

void camTurret::OnStart() {
  const engine::Input& input = engine::Input::Of(context());
  const int width = input.screenWidth();
  const int height = input.screenHeight();
  // On a 1920 x 1080 screen this is x 1010, y 50, width 860, height 980: the right half less a
  // margin of 50 on each side.
  touchArea = {static_cast<float>(width / 2 + kAreaMargin), static_cast<float>(kAreaMargin),
               static_cast<float>(width / 2 - 2 * kAreaMargin),
               static_cast<float>(height - 2 * kAreaMargin)};
  // About 9 pixels on a screen 1920 wide.
  AmountBeforeMove = static_cast<float>(width) * kDeadSquareRatio;
}

void camTurret::OnActivate() {
  toqueId = kNoFinger;
  angle = {0, 0, 0};
  bloqueado = false;
  CatchUpdate();
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->UpdateSetting.AddListener(this, &camTurret::CatchUpdate);
}

void camTurret::OnDeactivate() {
  bloqueado = true;
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->UpdateSetting.RemoveListener(this, &camTurret::CatchUpdate);
  }
}

void camTurret::CatchUpdate() {
  float saved = kDefaultSensitivity;
  if (SaveLoad* save = SaveLoad::Save.get().get()) {
    const auto stored = save->GetData(kSensitivityKey);
    // A stored value of another type counts as absent and leaves the default.
    if (stored && std::holds_alternative<float>(*stored)) saved = std::get<float>(*stored);
  }
  const float width = static_cast<float>(engine::Input::Of(context()).screenWidth());
  // With the default 3 and a modifier of 1, a screen 960 wide gives 1.5.
  sensibilidad = modifierSensibility * saved * width / kReferenceWidth;
}

bool camTurret::Frozen() const {
  if (bloqueado) return true;
  ManageGame* game = Game();
  // Without a game object there is no pause or death to ask about, so the lock alone decides.
  if (!game) return false;
  return (game->ps && game->ps->GamePaused) || (game->ph && game->ph->muerto);
}

DragReader camTurret::Drag() {
  return DragReader({toqueId, presionado, x, y, primerToque, segundoToque, smoothX, smoothY,
                     turnVelocityX, turnVelocityY},
                    touchArea, AmountBeforeMove);
}

void camTurret::Aim() {
  // Upward is negative pitch, hence the subtraction: from 0, a smoothY of 2 at sensitivity 3 gives
  // -6. The upward limit is stored positive and negated here.
  angle.x = std::clamp(angle.x - sensibilidad * smoothY, -limitUpDownSide.x, limitUpDownSide.y);
  angle.y = std::clamp(angle.y + smoothX * sensibilidad, -limitUpDownSide.z, limitUpDownSide.z);
  if (pivot) pivot->SetLocalEulerAngles({angle.x, angle.y, 0});
}

void camTurret::LateTick() {
  DragReader drag = Drag();
  if (Frozen()) {
    drag.Clear();
  } else {
    // Smoothing comes before Read, so it works on what earlier frames left and a new reading shows
    // one frame later.
    drag.Smooth(kSmoothTime, clock().deltaTime());
  }
  drag.Read(engine::Input::Of(context()), bloqueado);
  if (!bloqueado) Aim();
}

void camTurret::Describe(engine::TypeBuilder<camTurret>& t) {
  t.Field("pivot", &camTurret::pivot)
      .Field("modifierSensibility", &camTurret::modifierSensibility)
      .Field("limitUpDownSide", &camTurret::limitUpDownSide);
  t.Method("CatchUpdate", &camTurret::CatchUpdate)
      .Method("ResetRotation", &camTurret::ResetRotation);
}

}  // namespace cumbre
