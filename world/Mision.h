#pragma once
// A counting goal: collect a number of things. Scenes bind SetAmount to what counts (pickups,
// for example); the goal fires CompleteMision once, when the count reaches the target.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

namespace cumbre {

class Mision : public engine::Component {
 public:
  int MaxAmount = 0;
  int actualAmount = 0;
  engine::Event<> CompleteMision;

  // Adds to the count; once the goal is complete nothing happens.
  void SetAmount(int amount);
  bool isComplete() const { return isComplete_; }

  static void Describe(engine::TypeBuilder<Mision>& t);

 private:
  bool isComplete_ = false;
};

}  // namespace cumbre
