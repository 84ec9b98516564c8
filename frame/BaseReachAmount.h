#pragma once
// A glide's numbers as scenes set them: the value, where it goes and how long it takes. Each
// user says which of `amount` and `amountToReach` is the current value and which the target.
#include "engine/core/Fields.h"

namespace cumbre {

struct BaseReachAmount {
  float amount = 0;
  float amountToReach = 0;
  float timeToReach = 0;  // seconds

  static void Describe(engine::StructBuilder<BaseReachAmount>& s) {
    s.Field("amount", &BaseReachAmount::amount)
        .Field("amountToReach", &BaseReachAmount::amountToReach)
        .Field("timeToReach", &BaseReachAmount::timeToReach);
  }
};

}  // namespace cumbre
