#pragma once
// Lets a scene event press a button, as a finger would.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

namespace cumbre {

class BotonClick : public engine::Component {
 public:
  engine::Ref<engine::Button> boton;

  // Clicks the button; a button that is not interactable ignores it, as it would a press.
  void SimulateClick() {
    if (boton) boton->Click();
  }

  static void Describe(engine::TypeBuilder<BotonClick>& t) {
    t.Field("boton", &BotonClick::boton);
    t.Method("SimulateClick", &BotonClick::SimulateClick);
  }
};

}  // namespace cumbre
