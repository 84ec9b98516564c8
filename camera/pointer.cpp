/*
 * Keeps an arrow and a distance text on a world target, frame by frame. StartTargetPointer raises
 * showPointer if the target is active; while it is up, LateTick has Draw project the target
 * through the camera and place the marker there or on the screen border. Reaching the place,
 * coming within minDistance or an inactive target only lowers the flag, and the next late tick
 * hides the pieces.
 */
#include "camera/pointer.h"

#include <array>
#include <cstdio>

#include "camera/ScreenPoint.h"
#include "engine/core/Object.h"
#include "engine/core/Rounding.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frame/Location.h"
#include "frame/ManageEvent.h"

namespace cumbre {

// 12.5 gives "13m", where the format alone would give "12m" under the usual rounding of ties to
// even. The largest float has 39 digits, so the buffer holds any finite distance.
std::string DistanceText(float metres) {
  // Already rounded, so printing without decimals cannot round again.
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.0fm", engine::RoundHalfAwayFromZero(metres));
  return text.data();
}

void pointer::OnCreate() {
  if (texto)
    textRectTransform =
        engine::Ref<engine::RectTransform>(texto->GetComponent<engine::RectTransform>());
  engine::Transform* arrow = transform().GetChild(0);
  if (arrow)
    pointerRectTransform =
        engine::Ref<engine::RectTransform>(arrow->GetComponent<engine::RectTransform>());
  // An arrow 40 wide gives 80, which also puts the text 80 / 1.3, about 62, below the arrow.
  halfSize = pointerRectTransform ? 2 * pointerRectTransform->width() : 0;
}

void pointer::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->CancelPointer.AddListener(this, &pointer::CancelPointer);
}

void pointer::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->CancelPointer.RemoveListener(this, &pointer::CancelPointer);
}

void pointer::PointerTarget(engine::Object* newTarget) {
  target = engine::Ref<engine::Object>(newTarget);
}

void pointer::StartTargetPointer() {
  // Lowered before the checks, so a start with a missing or inactive target also ends a pointer
  // that was showing.
  showPointer = false;
  if (!target || !target->activeInHierarchy()) return;
  Show(true, true);
  showPointer = true;
}

void pointer::CancelPointer(engine::Ref<engine::Transform> location) {
  if (!target || !location) return;
  const Location* reached = location->GetComponent<Location>();
  const Location* mine = target->GetComponent<Location>();
  // Places are matched by idLocation and not by object, so a different object with the same id
  // also cancels. A target without a Location is never cancelled this way.
  if (reached && mine && reached->idLocation == mine->idLocation) showPointer = false;
}

void pointer::Show(bool arrow, bool text) {
  if (engine::Transform* first = transform().GetChild(0)) first->object().SetActive(arrow);
  if (texto) texto->SetActive(text);
}

void pointer::LateTick() {
  if (!showPointer) {
    Show(false, false);
    return;
  }
  if (!target) {
    showPointer = false;
    Show(false, false);
    return;
  }
  // Drawn this frame, off from the next.
  if (!target->activeInHierarchy()) showPointer = false;
  Draw();
}

void pointer::Draw() {
  // Without a canvas or camera the pieces keep their last position and visibility.
  if (!canvas || !cam) return;
  const engine::Rect screen = canvas->pixelRect();
  const engine::Vec2 size{screen.width, screen.height};
  const engine::Vec3 at = target->transform().position();
  const ScreenPoint shown = ProjectMarker(*cam, at, size);
  const bool offScreen = !shown.onScreen;
  const engine::Vec2 place = offScreen ? ProjectToEdge(shown.point, size, halfSize) : shown.point;
  const float angle = offScreen && useRotation ? BearingFromCentre(shown.point, size) : kUpright;
  if (pointerRectTransform) {
    pointerRectTransform->transform().SetPosition({place, 0});
    pointerRectTransform->SetRotation(angle);
  }
  if (textRectTransform) {
    textRectTransform->transform().SetPosition(
        {place.x, place.y - halfSize / howMuchDownTextDis, 0});
  }
  dis = glm::distance(cam->transform().position(), at);
  if (auto* text = texto ? texto->GetComponent<engine::Text>() : nullptr)
    text->SetText(DistanceText(dis));
  // The comparison is strict, so at exactly 1 both are hidden. showPointer stays up, and they
  // return once the camera moves away.
  Show(dis > kHideWithin, dis > kHideWithin);
  if (useDisToDesactive && dis < minDistance) showPointer = false;
}

}  // namespace cumbre
