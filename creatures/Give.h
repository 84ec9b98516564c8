#pragma once
// Giving an object to a player: facing them with the give animation until they are gone.
#include <string>

#include "creatures/StateController.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Give : public StateController {
 public:
  engine::Ref<engine::Transform> targetToGive;
  int idAnimGive = 0;
  bool isInit = false;
  std::string namePlayer;

  // The player of that nickname (single-player: the local one); none when there is no such.
  void SetTargetToGive(const std::string& playerName);
  void SetAnimation(int id) { SetAccion(id); }

  void ExecuteState() override;
  void StopState() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<Give>& t);
};

}  // namespace cumbre
