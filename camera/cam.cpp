/*
 * Turns the orbit rig from a drag on the screen. Each late tick rebuilds the touch area, then
 * works through a DragReader made anew from this component's fields, and TurnRig adds the smoothed
 * values to the rig's axes. While the component is active, the hub's events reload the sensitivity
 * and set the train flag.
 */
#include "camera/cam.h"

#include <variant>
#include <vector>

#include "camera/OrbitRig.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"

namespace cumbre {

void cam::OnStart() {
  toqueId = kNoFinger;
  Espectador = false;
  const engine::Input& input = engine::Input::Of(context());
  // A screen 2100 pixels wide gives a half-side of 10 pixels.
  AmountBeforeMove = static_cast<float>(input.screenWidth()) * kDeadSquareRatio;
  ManageGame* game = Game();
  engine::Object* player = game ? game->jugador.get() : nullptr;
  RebuildTouchArea(input.screenWidth(), input.screenHeight());
  CatchUpdates();
  pv = engine::Ref<engine::net::NetworkView>(
      player ? player->GetComponent<engine::net::NetworkView>() : nullptr);
}

void cam::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->UpdateSetting.AddListener(this, &cam::CatchUpdates);
  hub->IsOnTrain.AddListener(this, &cam::CatchIsOnTrain);
}

void cam::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->UpdateSetting.RemoveListener(this, &cam::CatchUpdates);
  hub->IsOnTrain.RemoveListener(this, &cam::CatchIsOnTrain);
}

void cam::CatchUpdates() {
  // The default goes in first, so a missing save, a missing entry or one that is not a float gives
  // 1.7 and not the value used before.
  sensibilidad = kDefaultSensitivity;
  SaveLoad* save = SaveLoad::Save.get().get();
  if (!save) return;
  const auto stored = save->GetData("sensibilidad");
  if (stored && std::holds_alternative<float>(*stored)) sensibilidad = std::get<float>(*stored);
}

void cam::CatchIsOnTrain(bool onTrain) {
  isOnTrain = onTrain;
}

void cam::RebuildTouchArea(int width, int height) {
  // At 1920 pixels wide and not spectating, the area starts at 960 + 50 = 1010 and is 860 wide, so
  // it ends at 1870, 50 short of the edge.
  const int half = width / 2;
  const int areaWidth = Espectador ? width : half - 2 * kAreaMargin;
  touchArea = {static_cast<float>(half + kAreaMargin), static_cast<float>(kAreaMargin),
               static_cast<float>(areaWidth), static_cast<float>(height - 2 * kAreaMargin)};
}

// In multiplayer a player without a network view counts as not local, so the drag is not read at
// all.
bool cam::ControlsLocalPlayer() const {
  if (!SaveLoad::multijugador.get()) return true;
  return pv && pv->isMine();
}

// Without a game only bloqueado can block the turn; a missing pause or health component counts as
// not blocking.
bool cam::TurnBlocked() const {
  if (bloqueado) return true;
  ManageGame* game = Game();
  if (!game) return false;
  return (game->ps && game->ps->GamePaused) || (game->ph && game->ph->muerto);
}

DragReader cam::Drag() {
  return DragReader({toqueId, presionado, x, y, primerToque, segundoToque, smoothX, smoothY,
                     turnVelocityX, turnVelocityY},
                    touchArea, AmountBeforeMove);
}

void cam::TurnRig() const {
  if (!freeLookRig) return;
  freeLookRig->horizontalAxis += smoothX * sensibilidad * modifierSensibilityX;
  freeLookRig->verticalAxis -= smoothY * sensibilidad * modifierSensibilityY;
}

void cam::LateTick() {
  const engine::Input& input = engine::Input::Of(context());
  RebuildTouchArea(input.screenWidth(), input.screenHeight());
  if (!ControlsLocalPlayer()) return;
  DragReader drag = Drag();
  if (TurnBlocked()) {
    drag.Clear();
  } else {
    drag.Smooth(kSmoothTime, clock().deltaTime());
  }
  // Read runs whether or not the turn is blocked; only the step before it differs.
  drag.Read(input, false);
  TurnRig();
}

void cam::Describe(engine::TypeBuilder<cam>& t) {
  t.Field("modifierSensibilityX", &cam::modifierSensibilityX)
      .Field("modifierSensibilityY", &cam::modifierSensibilityY)
      .Field("freeLookRig", &cam::freeLookRig)
      .Field("bloqueado", &cam::bloqueado);
  t.Method("CatchUpdates", &cam::CatchUpdates).Method("CatchIsOnTrain", &cam::CatchIsOnTrain);
}

}  // namespace cumbre
