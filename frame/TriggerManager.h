#pragma once
// Turns the enter (+1) and leave (-1) reports of several triggers into one event when the first
// is occupied and one when the last is left.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/fwd.h"

namespace cumbre {

class TriggerManager : public engine::Component {
 public:
  static constexpr int kMaxAmount = 100;

  engine::Event<> Enter;
  engine::Event<> Exit;

  // Fires Enter when the count rises to 1 and Exit when it falls to 0 or below, then keeps the
  // count within 0..100.
  void Status(int amount);
  int actualAmount() const { return actualAmount_; }

  static void Describe(engine::TypeBuilder<TriggerManager>& t);

 private:
  int actualAmount_ = 0;
};

}  // namespace cumbre
