#pragma once
// The holding state: standing while a change of state is on its way from the client that
// decides; after a change of master client it rests ("idle") again.
#include "creatures/StateController.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Wait : public StateController {
 public:
  void StopState() override { SetEnabled(false); }
  void Tick() override;

  static void Describe(engine::TypeBuilder<Wait>& t) { DescribeBase(t); }
};

}  // namespace cumbre
