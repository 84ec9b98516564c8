/*
 * Leaves the pressed state to Selectable and raises the button's own events from how that state
 * changes.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (isPressed()) onPress.Invoke();
}

void Button::OnPointerUp(PointerEventData& data) {
  // Read before the base call, which may clear it. An up event that leaves the button pressed, or
  // finds it unpressed, raises no release.
  const bool wasPressed = isPressed();
  Selectable::OnPointerUp(data);
  if (wasPressed && !isPressed()) onRelease.Invoke();
}

void Button::OnPointerClick(PointerEventData& data) {
  if (IsLeft(data)) Click();
}

void Button::OnDeactivate() {
  const bool wasPressed = isPressed();
  // The base class handles the deactivation first, so release listeners run after it.
  Selectable::OnDeactivate();
  if (wasPressed) onRelease.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
  DescribeSelectable(t);
  t.Field("onClick", &Button::onClick)
      .Field("onPress", &Button::onPress)
      .Field("onRelease", &Button::onRelease);
  t.Method("Click", &Button::Click);
}

}  // namespace engine
