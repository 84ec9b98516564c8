/*
 * Works out a control's state afresh at each query, from two pointer flags, the event system's
 * selection and whether the control may be used. The pointer handlers only set or clear the flags,
 * and the tint follows from the state.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void ColorBlock::Describe(StructBuilder<ColorBlock>& s) {
  s.Field("normalColor", &ColorBlock::normalColor)
      .Field("highlightedColor", &ColorBlock::highlightedColor)
      .Field("pressedColor", &ColorBlock::pressedColor)
      .Field("selectedColor", &ColorBlock::selectedColor)
      .Field("disabledColor", &ColorBlock::disabledColor)
      .Field("colorMultiplier", &ColorBlock::colorMultiplier)
      .Field("fadeDuration", &ColorBlock::fadeDuration);
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(object());
}

// The order of the tests is the priority: disabled, pressed, selected, highlighted. A held press
// whose pointer has left no longer counts as Pressed here, though isPressed() stays true.
SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  const EventSystem* events = context().Find<EventSystem>();
  if (events && events->selected() == &object()) return SelectionState::Selected;
  return pointerInside_ ? SelectionState::Highlighted : SelectionState::Normal;
}

Color Selectable::tintColor() const {
  Color c = colors.normalColor;
  switch (currentState()) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors.pressedColor;
      break;
    case SelectionState::Selected:
      c = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      c = colors.disabledColor;
      break;
  }
  const float m = colors.colorMultiplier;
  // Alpha is scaled too and nothing is clamped: a multiplier of 2 turns 0.78 into 1.56.
  return {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (IsLeft(data) && IsInteractable()) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& data) {
  // Does not ask IsInteractable, so a control disabled during a press still lets go.
  if (IsLeft(data)) pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
}

void Selectable::OnDeactivate() {
  // Without this, a control deactivated under a held pointer could come back still pressed or
  // highlighted.
  pointerDown_ = false;
  pointerInside_ = false;
}

}  // namespace engine
