#pragma once
// Footsteps of a character. For now only the flag the controller's Reset clears; the footstep
// sounds come later.
#include "engine/core/Component.h"

namespace cumbre {

class step : public engine::Component {
 public:
  // Keep stepping sounds going while a scripted move animates the legs.
  bool forzarPasos = false;
};

}  // namespace cumbre
