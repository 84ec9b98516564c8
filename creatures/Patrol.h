#pragma once
// Walking to the waypoint the controller selected, then resting ("idle"); with no path there it
// rests at once, and with no waypoint selected it stays where it is until told otherwise.
#include <optional>

#include "creatures/StateController.h"
#include "creatures/Waypoint.h"
#include "engine/core/Math.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Patrol : public StateController {
 public:
  static constexpr float kSnapRadius = 10;
  static constexpr float kWalkSpeed = 1;
  static constexpr float kTurnSpeed = 6;
  static constexpr float kStopDistance = 1;
  static constexpr float kMaxLocomotion = 2;

  bool isInit = false;
  std::optional<Waypoint> waypoint;

  void ExecuteState() override;
  void StopState() override { SetEnabled(false); }
  void SetAnimation(int id) { SetAccion(id); }

  void Tick() override;

  static void Describe(engine::TypeBuilder<Patrol>& t);

 private:
  engine::Vec3 Destination() const;
};

}  // namespace cumbre
