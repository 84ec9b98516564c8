#pragma once
// A value some component glides towards: the target, the value it glides from or through, and
// how many seconds the glide takes.
#include "engine/core/fwd.h"

namespace cumbre {

struct BaseReachAmount {
  float amount = 0;
  float amountToReach = 0;
  float timeToReach = 0;

  static void Describe(engine::StructBuilder<BaseReachAmount>& s);
};

}  // namespace cumbre
