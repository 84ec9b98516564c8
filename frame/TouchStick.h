#pragma once
// The thumb-stick as the frame's components see it. The pause menu releases it on opening, so
// that no finger stays captured behind the menu. The stick itself (player/myJoystick) sits above
// the frame and implements it.
#include "engine/core/Component.h"

namespace cumbre {

class TouchStick : public engine::Component {
 public:
  // Releases the stick: zero outputs, free pointer, fade out and knob return.
  virtual void ResetJoy() = 0;
};

}  // namespace cumbre
