/*
 * Counts toward a target and raises an event once it is reached.
 */
#include "world/Mision.h"

namespace cumbre {

void Mision::SetAmount(int amount) {
  if (isComplete_) return;
  actualAmount += amount;
  if (actualAmount < MaxAmount) return;
  // Set before the event, so a listener that calls SetAmount again returns at once.
  isComplete_ = true;
  CompleteMision.Invoke();
}

void Mision::Describe(engine::TypeBuilder<Mision>& t) {
  t.Field("MaxAmount", &Mision::MaxAmount)
      .Field("actualAmount", &Mision::actualAmount)
      .Field("CompleteMision", &Mision::CompleteMision);
  t.Method("SetAmount", &Mision::SetAmount);
}

}  // namespace cumbre
