/*
 * Turns a tagged character's entry into one throw request on its motor. The direction comes from
 * where the character stands at that moment, the rest from the zone's own fields; an entry without
 * a target point, a listed tag or a motor is ignored.
 */
#include "train/ForceTrainStay.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "player/motor.h"

namespace cumbre {

bool ForceTrainStay::isTagExist(const std::string& tag) const {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

engine::Vec3 ForceTrainStay::PushDirection(engine::Vec3 from, engine::Vec3 to) {
  const engine::Vec3 d = to - from;
  // Normalising a zero-length vector would divide by zero, so a character on the target point gets
  // a zero direction.
  if (glm::length(d) < kNear) return engine::Vec3{0, 0, 0};
  engine::Vec3 unit = glm::normalize(d);
  // Dropped after normalising, so height difference weakens the push: an offset of (3, 4, 0)
  // becomes (0.6, 0.8, 0), then (0.6, 0, 0), of length 0.6.
  unit.y = 0;
  return unit;
}

void ForceTrainStay::OnTriggerEnter(engine::Collider& other) {
  engine::Object& target = other.object();
  if (!direction || !isTagExist(target.tag())) return;
  motor* m = target.GetComponent<motor>();
  if (!m) return;
  ThrowAwayRequest request;
  request.direction = PushDirection(target.transform().position(), direction->position());
  request.useOwnCurve = true;
  request.curve = curve;
  request.duration = timeEvaluate;
  request.multiplier = ModifierCurve;
  m->ThrowAway(request);
}

void ForceTrainStay::Describe(engine::TypeBuilder<ForceTrainStay>& t) {
  t.Field("direction", &ForceTrainStay::direction)
      .Field("curve", &ForceTrainStay::curve)
      .Field("timeEvaluate", &ForceTrainStay::timeEvaluate)
      .Field("ModifierCurve", &ForceTrainStay::ModifierCurve)
      .Field("tags", &ForceTrainStay::tags);
}

}  // namespace cumbre
