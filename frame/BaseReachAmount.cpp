/*
 * Registers the three glide values by name, through a struct builder rather than a component's
 * type builder.
 */
#include "frame/BaseReachAmount.h"

#include "engine/core/Fields.h"

namespace cumbre {

void BaseReachAmount::Describe(engine::StructBuilder<BaseReachAmount>& s) {
  s.Field("amount", &BaseReachAmount::amount)
      .Field("amountToReach", &BaseReachAmount::amountToReach)
      .Field("timeToReach", &BaseReachAmount::timeToReach);
}

}  // namespace cumbre
