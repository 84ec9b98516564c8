#pragma once
// The local player's interaction check. For now only the per-frame check the controller runs;
// it finds nothing in reach until the interaction check is built.
#include "engine/core/Component.h"

namespace cumbre {

class interactuar : public engine::Component {
 public:
  void Check() {}
};

}  // namespace cumbre
