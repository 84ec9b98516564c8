#pragma once
// Talking to a player: facing them with the talk animation until they are gone.
#include "creatures/StateController.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Talk : public StateController {
 public:
  engine::Ref<engine::Transform> targetToTalk;
  engine::Ref<engine::Transform> point;
  int idTalkAnim = 0;
  bool isInit = false;

  void SetTargetToTalk(engine::Transform* target) {
    targetToTalk = engine::Ref<engine::Transform>(target);
  }
  void SetAnimation(int id) { SetAccion(id); }

  void ExecuteState() override;
  void StopState() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<Talk>& t);
};

}  // namespace cumbre
