#include "train/camTurret.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/SaveLoad.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"

namespace cumbre {

namespace {

constexpr float kTouchScale = 100;
constexpr float kMouseScale = 1000;

// A drag's movement over the screen width, times `scale`; nothing for a degenerate screen or a
// non-finite movement, so the aim never receives an infinity.
float TurnStep(float movement, float width, float scale) {
  if (width < 1) return 0;
  const float step = movement / width * scale;
  return std::isfinite(step) ? step : 0;
}

const std::vector<std::string>& IgnoredTags() {
  static const std::vector<std::string> tags{"Untagged"};
  return tags;
}

}  // namespace

void camTurret::OnStart() {
  const engine::Input& input = engine::Input::Of(context());
  const int width = input.screenWidth();
  const int height = input.screenHeight();
  touchArea = {static_cast<float>(width / 2 + kAreaMargin), static_cast<float>(kAreaMargin),
               static_cast<float>(width / 2 - 2 * kAreaMargin),
               static_cast<float>(height - 2 * kAreaMargin)};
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
    if (stored && std::holds_alternative<float>(*stored)) saved = std::get<float>(*stored);
  }
  const float width = static_cast<float>(engine::Input::Of(context()).screenWidth());
  sensibilidad = modifierSensibility * saved * width / kReferenceWidth;
}

bool camTurret::Frozen() const {
  if (bloqueado) return true;
  ManageGame* game = Game();
  if (!game) return false;
  return (game->ps && game->ps->GamePaused) || (game->ph && game->ph->muerto);
}

void camTurret::Smooth() {
  const float dt = clock().deltaTime();
  smoothX = engine::SmoothDamp(smoothX, x, turnVelocityX, kSmoothTime, dt);
  smoothY = engine::SmoothDamp(smoothY, y, turnVelocityY, kSmoothTime, dt);
}

bool camTurret::OverInterface(engine::Vec2 position) const {
  ManageGame* game = Game();
  return game && game->mt && game->mt->IsOverUI(position, &IgnoredTags(), nullptr);
}

bool camTurret::OutsideDeadSquare(engine::Vec2 position) const {
  return std::abs(position.x - primerToque.x) > AmountBeforeMove ||
         std::abs(position.y - primerToque.y) > AmountBeforeMove;
}

void camTurret::EndDrag() {
  toqueId = kNoFinger;
  presionado = false;
  x = y = 0;
}

void camTurret::ReadTouch(const engine::Touch& touch, float width) {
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
  y = bloqueado ? 0 : TurnStep(touch.deltaPosition.y, width, kTouchScale);
}

void camTurret::ReadTouches(const engine::Input& input) {
  if (input.touchCount() == 0) {
    EndDrag();
    return;
  }
  const float width = static_cast<float>(input.screenWidth());
  for (const engine::Touch& touch : input.frame().touches) ReadTouch(touch, width);
}

void camTurret::ReadMouse(const engine::Input& input) {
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
      y = bloqueado ? 0 : TurnStep(input.GetAxis("Mouse Y"), width, kMouseScale);
    }
  }
  if (input.GetMouseButtonUp(0)) EndDrag();
}

void camTurret::Aim() {
  angle.x = std::clamp(angle.x - sensibilidad * smoothY, -limitUpDownSide.x, limitUpDownSide.y);
  angle.y = std::clamp(angle.y + smoothX * sensibilidad, -limitUpDownSide.z, limitUpDownSide.z);
  if (pivot) pivot->SetLocalEulerAngles({angle.x, angle.y, 0});
}

void camTurret::LateTick() {
  if (Frozen()) {
    smoothX = smoothY = x = y = turnVelocityX = turnVelocityY = 0;
  } else {
    Smooth();
  }
  const engine::Input& input = engine::Input::Of(context());
  if (input.isPhone()) {
    ReadTouches(input);
  } else {
    ReadMouse(input);
  }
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
