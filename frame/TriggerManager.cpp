#include "frame/TriggerManager.h"

#include <algorithm>

#include "engine/core/Registry.h"

namespace cumbre {

void TriggerManager::Status(int amount) {
  actualAmount_ += amount;
  // Only a rise to 1 is a first occupant: falling from 2 to 1 leaves a trigger occupied.
  if (actualAmount_ == 1 && amount > 0) {
    Enter.Invoke();
  } else if (actualAmount_ <= 0) {
    Exit.Invoke();
  }
  actualAmount_ = std::clamp(actualAmount_, 0, kMaxAmount);
}

void TriggerManager::Describe(engine::TypeBuilder<TriggerManager>& t) {
  t.Field("Enter", &TriggerManager::Enter).Field("Exit", &TriggerManager::Exit);
  t.Method("Status", &TriggerManager::Status);
}

}  // namespace cumbre
