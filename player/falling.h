#pragma once
// Fall detection (long falls). For now only the per-frame check the controller runs; it detects
// nothing until fall detection is built.
#include "engine/core/Component.h"

namespace cumbre {

class falling : public engine::Component {
 public:
  void CheckFalling() {}
};

}  // namespace cumbre
