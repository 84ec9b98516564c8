/*
 * A left click on an interactable toggle goes through SetIsOn to SetIsOnWithoutNotify, which
 * stores the value and shows or hides the graphic.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::Show() {
  if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  Show();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  // Runs after the value and the graphic are updated, so listeners see the new state.
  onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (IsLeft(data) && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnCreate() {
  Show();
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
  DescribeSelectable(t);
  t.Field("isOn", &Toggle::isOn_)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged);
  t.Method("SetIsOn", &Toggle::SetIsOn)
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

}  // namespace engine
