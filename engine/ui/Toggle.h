#pragma once
// An on/off switch flipped by a click. Its graphic (a check mark) is shown while it is on.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public PointerClickHandler {
 public:
  // Scene fields.
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Listeners run only when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& data) override;
  void OnCreate() override;
  static void Describe(TypeBuilder<Toggle>& t);

 private:
  void Show();

  bool isOn_ = false;
};

}  // namespace engine
