#include "camera/cam.h"

#include <cmath>
#include <variant>
#include <vector>

#include "camera/OrbitRig.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/SaveLoad.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"

namespace cumbre {

namespace {

// A drag's step is this share of the screen width (touches), or of a tenth of it (mouse axes).
constexpr float kTouchScale = 100;
constexpr float kMouseScale = 1000;

// A drag's movement as a turn step: the movement over the screen width, times `scale`.
// A width below one pixel or a non-finite movement from the device turns nothing, so the rig
// never receives an infinity.
float TurnStep(float movement, float width, float scale) {
  if (width < 1) return 0;
  const float step = movement / width * scale;
  return std::isfinite(step) ? step : 0;
}

// Interface elements that do not stop a drag: the untagged ones.
const std::vector<std::string>& IgnoredTags() {
  static const std::vector<std::string> tags{"Untagged"};
  return tags;
}

}  // namespace

void cam::OnStart() {
  toqueId = kNoFinger;
  Espectador = false;
  const engine::Input& input = engine::Input::Of(context());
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
  const int half = width / 2;
  const int areaWidth = Espectador ? width : half - 2 * kAreaMargin;
  touchArea = {static_cast<float>(half + kAreaMargin), static_cast<float>(kAreaMargin),
               static_cast<float>(areaWidth), static_cast<float>(height - 2 * kAreaMargin)};
}

bool cam::ControlsLocalPlayer() const {
  if (!SaveLoad::multijugador.get()) return true;
  return pv && pv->isMine();
}

bool cam::TurnBlocked() const {
  if (bloqueado) return true;
  ManageGame* game = Game();
  if (!game) return false;
  return (game->ps && game->ps->GamePaused) || (game->ph && game->ph->muerto);
}

void cam::ClearTurn() {
  smoothX = smoothY = x = y = turnVelocityX = turnVelocityY = 0;
}

void cam::Smooth() {
  const float dt = clock().deltaTime();
  smoothX = engine::SmoothDamp(smoothX, x, turnVelocityX, kSmoothTime, dt);
  smoothY = engine::SmoothDamp(smoothY, y, turnVelocityY, kSmoothTime, dt);
}

bool cam::OverInterface(engine::Vec2 position) const {
  ManageGame* game = Game();
  return game && game->mt && game->mt->IsOverUI(position, &IgnoredTags(), nullptr);
}

bool cam::OutsideDeadSquare(engine::Vec2 position) const {
  return std::abs(position.x - primerToque.x) > AmountBeforeMove ||
         std::abs(position.y - primerToque.y) > AmountBeforeMove;
}

void cam::EndDrag() {
  toqueId = kNoFinger;
  presionado = false;
  x = y = 0;
}

void cam::ReadTouch(const engine::Touch& touch, float width) {
  if (touch.phase == engine::TouchPhase::Began && !presionado && toqueId == kNoFinger &&
      touchArea.Contains(touch.position) && !OverInterface(touch.position)) {
    toqueId = touch.fingerId;
    primerToque = touch.position;
    presionado = true;
  }
  if (touch.fingerId != toqueId || !presionado) return;
  if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
    EndDrag();
    return;
  }
  segundoToque = touch.position;
  if (!OutsideDeadSquare(touch.position)) return;
  x = TurnStep(touch.deltaPosition.x, width, kTouchScale);
  y = TurnStep(touch.deltaPosition.y, width, kTouchScale);
}

void cam::ReadTouches(const engine::Input& input) {
  // A finger the platform dropped without reporting its end must not keep the view turning.
  if (input.touchCount() == 0) {
    EndDrag();
    return;
  }
  const float width = static_cast<float>(input.screenWidth());
  for (const engine::Touch& touch : input.frame().touches) ReadTouch(touch, width);
}

void cam::ReadMouse(const engine::Input& input) {
  const engine::Vec2 pointer = input.mousePosition();
  if (input.GetMouseButtonDown(0) && touchArea.Contains(pointer) && !OverInterface(pointer)) {
    primerToque = pointer;
    presionado = true;
  }
  if (input.GetMouseButton(0) && presionado) {
    segundoToque = pointer;
    if (OutsideDeadSquare(pointer)) {
      const float width = static_cast<float>(input.screenWidth());
      x = TurnStep(input.GetAxis("Mouse X"), width, kMouseScale);
      y = TurnStep(input.GetAxis("Mouse Y"), width, kMouseScale);
    }
  }
  if (input.GetMouseButtonUp(0)) {
    presionado = false;
    x = y = 0;
  }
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
  if (TurnBlocked()) {
    ClearTurn();
  } else {
    Smooth();
  }
  if (input.isPhone()) {
    ReadTouches(input);
  } else {
    ReadMouse(input);
  }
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
