#pragma once
// Resting, seated: for `timeIdle` s (0: for ever), then patrolling to the next waypoint when the
// character has a "patrol" state; it looks scared (action 3) while an opponent is in sight.
#include "creatures/StateController.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "player/ParametrosPos.h"

namespace cumbre {

class Idle : public StateController {
 public:
  static constexpr float kAlignSpeed = 2.5f;

  float timeIdle = 0;
  float timeIdleCheck = 0;
  bool isInfinity = false;
  bool isInit = false;
  // The seat: where an animation's alignment brings the character, and its heading.
  engine::Ref<engine::Transform> point;
  cumbre::typeMove typeMove = cumbre::typeMove::transform;

  void ExecuteState() override;
  void StopState() override;
  // From an animation event: slides the character onto the seat.
  void Posicionar() override;
  void ApplyAnimation(int parameter) { SetAccion(parameter); }

  void Tick() override;

  static void Describe(engine::TypeBuilder<Idle>& t);

 private:
  void RestOver();
};

}  // namespace cumbre
