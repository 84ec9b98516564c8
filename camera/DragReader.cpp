#include "camera/DragReader.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"

namespace cumbre {

namespace {

// A drag's step is this share of the screen width (touches), or of a tenth of it (mouse axes).
constexpr float kTouchScale = 100;
constexpr float kMouseScale = 1000;

// A drag's movement as a turn step: the movement over the screen width, times `scale`.
// A width below one pixel or a non-finite movement from the device turns nothing, so a view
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

void DragReader::Read(const engine::Input& input, bool lockPitch) {
  if (input.isPhone()) {
    ReadTouches(input, lockPitch);
  } else {
    ReadMouse(input, lockPitch);
  }
}

void DragReader::Smooth(float smoothTime, float dt) {
  f_.smoothX = engine::SmoothDamp(f_.smoothX, f_.x, f_.turnVelocityX, smoothTime, dt);
  f_.smoothY = engine::SmoothDamp(f_.smoothY, f_.y, f_.turnVelocityY, smoothTime, dt);
}

void DragReader::Clear() {
  f_.smoothX = f_.smoothY = f_.x = f_.y = f_.turnVelocityX = f_.turnVelocityY = 0;
}

bool DragReader::OverInterface(engine::Vec2 position) const {
  ManageGame* game = Game();
  return game && game->mt && game->mt->IsOverUI(position, &IgnoredTags(), nullptr);
}

bool DragReader::OutsideDeadSquare(engine::Vec2 position) const {
  return std::abs(position.x - f_.primerToque.x) > deadSquare_ ||
         std::abs(position.y - f_.primerToque.y) > deadSquare_;
}

void DragReader::EndDrag() {
  f_.toqueId = kNoFinger;
  f_.presionado = false;
  f_.x = f_.y = 0;
}

void DragReader::ReadTouch(const engine::Touch& touch, float width, bool lockPitch) {
  if (touch.phase == engine::TouchPhase::Began && !f_.presionado && f_.toqueId == kNoFinger &&
      area_.Contains(touch.position) && !OverInterface(touch.position)) {
    f_.toqueId = touch.fingerId;
    f_.primerToque = touch.position;
    f_.presionado = true;
  }
  if (touch.fingerId != f_.toqueId || !f_.presionado) return;
  if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
    EndDrag();
    return;
  }
  f_.segundoToque = touch.position;
  if (!OutsideDeadSquare(touch.position)) return;
  f_.x = TurnStep(touch.deltaPosition.x, width, kTouchScale);
  f_.y = lockPitch ? 0 : TurnStep(touch.deltaPosition.y, width, kTouchScale);
}

void DragReader::ReadTouches(const engine::Input& input, bool lockPitch) {
  // A finger the platform dropped without reporting its end must not keep the view turning.
  if (input.touchCount() == 0) {
    EndDrag();
    return;
  }
  const float width = static_cast<float>(input.screenWidth());
  for (const engine::Touch& touch : input.frame().touches) ReadTouch(touch, width, lockPitch);
}

void DragReader::ReadMouse(const engine::Input& input, bool lockPitch) {
  const engine::Vec2 pointer = input.mousePosition();
  if (input.GetMouseButtonDown(0) && area_.Contains(pointer) && !OverInterface(pointer)) {
    f_.primerToque = pointer;
    f_.presionado = true;
  }
  if (input.GetMouseButton(0) && f_.presionado) {
    f_.segundoToque = pointer;
    if (OutsideDeadSquare(pointer)) {
      const float width = static_cast<float>(input.screenWidth());
      f_.x = TurnStep(input.GetAxis("Mouse X"), width, kMouseScale);
      f_.y = lockPitch ? 0 : TurnStep(input.GetAxis("Mouse Y"), width, kMouseScale);
    }
  }
  if (input.GetMouseButtonUp(0)) EndDrag();
}

}  // namespace cumbre
