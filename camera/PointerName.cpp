/*
 * Moves a label to its target's place on the canvas at each late tick. StartTargetPointer has to
 * run first, with target and owner already set: it finds the child to move, builds the text and
 * raises pointerTarget. Until then, or when the target, canvas or camera is missing, LateTick
 * hides both the child and the text.
 */
#include "camera/PointerName.h"

#include "camera/ScreenPoint.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frame/Notice.h"

namespace cumbre {

void PointerName::StartTargetPointer() {
  engine::Transform* tag = transform().GetChild(0);
  pointerRectTransform = engine::Ref<engine::RectTransform>(
      tag ? tag->GetComponent<engine::RectTransform>() : nullptr);
  // Stays hidden until a LateTick has run, so the tag does not show at the template's own
  // position.
  Show(false, false);
  if (!target) return;
  pointerTarget = true;
  // Another player chose this name: the helper keeps it from being markup.
  name_ = NameTag(owner);
  if (auto* text = texto ? texto->GetComponent<engine::Text>() : nullptr) {
    text->richText = true;
    text->SetText(name_);
  }
}

void PointerName::PointerTarget(engine::Object* newTarget) {
  target = engine::Ref<engine::Object>(newTarget);
}

void PointerName::Show(bool tag, bool text) {
  if (engine::Transform* first = transform().GetChild(0)) first->object().SetActive(tag);
  if (texto) texto->SetActive(text);
}

void PointerName::LateTick() {
  if (!target || !pointerTarget || !canvas || !cam) {
    Show(false, false);
    return;
  }
  Show(true, true);
  const engine::Rect screen = canvas->pixelRect();
  const engine::Vec2 size{screen.width, screen.height};
  const engine::Vec3 at = target->transform().position();
  const ScreenPoint shown = ProjectMarker(*cam, at, size);
  if (!shown.onScreen) {
    // Only the text object is switched off here; the position is left as it was until the target
    // is on screen again.
    if (texto) texto->SetActive(false);
    return;
  }
  if (pointerRectTransform) pointerRectTransform->transform().SetPosition({shown.point, 0});
  if (auto* text = texto ? texto->GetComponent<engine::Text>() : nullptr) text->SetText(name_);
}

void PointerName::Describe(engine::TypeBuilder<PointerName>& t) {
  t.Field("texto", &PointerName::texto);
}

}  // namespace cumbre
