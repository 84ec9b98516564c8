#pragma once
// A body that rolls along a path, from `origin` to `end` in `timeReach` seconds eased by
// `curva`, while its visible part spins about its local z axis. Started from the scene; at the
// end it runs its End sequence and settles four times as heavy as it was made, so it is hard to
// push off its resting place.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "frame/Eventos.h"

namespace cumbre {

class Rolling : public engine::Component {
 public:
  // How much heavier the body is at rest than as made.
  static constexpr float kRestMassFactor = 4;

  engine::Ref<engine::Rigidbody> rb;
  // Spin in degrees per second.
  float speedRolling = 0;
  engine::Ref<engine::Transform> rollingObj;
  // Easing of the path over progress 0..1.
  engine::AnimationCurve curva = engine::AnimationCurve::Linear(0, 0, 1, 1);
  // Seconds the roll takes.
  float timeReach = 1;
  engine::Ref<engine::Transform> origin;
  engine::Ref<engine::Transform> end;
  engine::Ref<Eventos> Start;
  engine::Ref<Eventos> End;

  // Starts (or starts over) the roll from `origin`.
  void StartRolling();

  bool rolling() const { return isInit_; }
  float progress() const { return t_; }
  float spin() const { return amountRot_; }

  void OnStart() override;
  void PhysicsTick() override;

  static void Describe(engine::TypeBuilder<Rolling>& t);

 private:
  void Finish();
  void RememberMass();
  void Record(const char* what) const;

  float tiempo_ = 0;
  float t_ = 0;
  bool isInit_ = false;
  float amountRot_ = 0;
  // The body's mass as made: the rest mass is a multiple of it, however often the body rolls.
  std::optional<float> baseMass_;
};

}  // namespace cumbre
