#pragma once
// A platform or prop that drops away some seconds after it is triggered and comes back. The
// countdown counts whole seconds; when it is over, the drop waits for the local player to end
// any scripted move, then the model sinks at `speedDrop` for six counted seconds, its trigger
// hidden after the first, and snaps back to where it stood. Each client runs its own.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace cumbre {

class controlador;

class FallingObj : public engine::Component {
 public:
  static constexpr const char* kCountdown = "Countdown";
  static constexpr const char* kDrop = "Drop";
  // Counted seconds the model keeps sinking.
  static constexpr int kDropSeconds = 6;

  // The volume that starts the fall; hidden while falling. Not the object of this component.
  engine::Ref<engine::Transform> trigger;
  // The part that falls.
  engine::Ref<engine::Transform> model;
  // World units per second.
  float speedDrop = 1;

  // Starts the countdown of `timeToDie` whole seconds (0 or less: none); nothing while a fall
  // is pending or running.
  void StartDesactiveObt(int timeToDie);

  bool falling() const { return isExecute_; }

  void OnStart() override;

  static void Describe(engine::TypeBuilder<FallingObj>& t);

 private:
  engine::Routine Countdown(int n);
  engine::Routine Drop();
  // Counts `n` whole seconds down, one frame at a time; `each` (when set) runs every frame with
  // the seconds left.
  engine::Routine CountSeconds(int n, std::function<void(int)> each);
  // One frame of the drop: the model sinks; the trigger hides once a second has passed.
  void Sink(int secondsLeft);
  bool PlayerBusy() const;
  void Record(const char* what) const;

  bool isExecute_ = false;
  engine::Ref<controlador> control_;
  engine::Vec3 originalPos_{0, 0, 0};
};

}  // namespace cumbre
