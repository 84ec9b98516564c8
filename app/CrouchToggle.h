#pragma once
// The crouch button of the demo course: each press switches the touch buttons' crouch on or
// off and lights the button while crouching. Running wins over crouching, so a press while
// running drops the run first.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {
class inputMobile;
}

namespace cumbre::app {

class CrouchToggle : public engine::Component {
 public:
  engine::Ref<inputMobile> buttons;
  // The button's key in the on-foot pack.
  std::string idName = "Agachar";

  void Toggle();

  static void Describe(engine::TypeBuilder<CrouchToggle>& t);
};

}  // namespace cumbre::app
