#pragma once
// A push button: a click (press and release over it), plus the press and release edges for
// controls that act while held. The release always follows a press, even if the button was
// made non-interactable in between, so nothing stays held.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler {
 public:
  // Scene fields.
  Event<> onClick;
  Event<> onPress;
  Event<> onRelease;

  // Clicks it as a pointer would: listeners run when it is interactable.
  void Click();

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  // A button hidden while held is released.
  void OnDeactivate() override;

  static void Describe(TypeBuilder<Button>& t);
};

}  // namespace engine
