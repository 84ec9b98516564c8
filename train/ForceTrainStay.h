#pragma once
// A throw-away zone beside the track: a tagged character that enters is knocked away
// horizontally towards `direction`, with the zone's own curve, time and strength.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class ForceTrainStay : public engine::Component {
 public:
  // Closer than this to `direction`, the push has no direction.
  static constexpr float kNear = 0.00001f;

  engine::Ref<engine::Transform> direction;
  engine::AnimationCurve curve;
  float timeEvaluate = 0;
  float ModifierCurve = 1;
  std::vector<std::string> tags;

  bool isTagExist(const std::string& tag) const;
  // The push from `from` towards `to`: the unit vector with its vertical part then dropped.
  static engine::Vec3 PushDirection(engine::Vec3 from, engine::Vec3 to);

  void OnTriggerEnter(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<ForceTrainStay>& t);
};

}  // namespace cumbre
