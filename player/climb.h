#pragma once
// Ledge grabbing and climbing. For now only the per-frame check the controller runs; it finds
// no ledge until climbing is built.
#include "engine/core/Component.h"

namespace cumbre {

class climb : public engine::Component {
 public:
  void LedgeDetection() {}
};

}  // namespace cumbre
