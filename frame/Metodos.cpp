/*
 * Interpolates, wraps angles, casts rays and draws random picks through static functions, and
 * hit-tests the interface through one instance. The interpolators share one contract: the caller
 * keeps `t`, the result is computed from it first and Step then advances it, so a caller sets `t`
 * back to 0 to start a new movement. OnStart has to run before the hit tests can match anything,
 * because both compare each hit with the layer index it stores.
 */
#include "frame/Metodos.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/EventSystem.h"

namespace cumbre {

namespace {

constexpr double kTurn = 360.0;

// Advances a caller-held progress value by one frame.
void Step(float& t, float speed) {
  // Left unclamped: `t` may run past 1, and the interpolators clamp the copy they read.
  t += speed * engine::Context::Current().clock().deltaTime();
}

// A null list contains nothing, so optional filters can be passed on unchecked.
bool Contains(const std::vector<std::string>* list, const std::string& value) {
  return list && std::find(list->begin(), list->end(), value) != list->end();
}

// The whole turns that take `excess` degrees back to 0 or below. Counted at once rather than
// subtracted in a loop, so a huge or infinite angle cannot stall the frame.
double TurnsOver(double excess) {
  // Rounds up: an excess of 370 needs 2 turns, exactly 360 needs 1.
  return excess > 0 ? std::ceil(excess / kTurn) : 0.0;
}

}  // namespace

engine::Vec3 Metodos::MoveXZ(engine::Vec3 from, engine::Vec3 to, float speed, float& t, bool useY) {
  const float w = std::clamp(t, 0.0f, 1.0f);
  engine::Vec3 result = from + (to - from) * w;
  if (!useY) result.y = from.y;
  Step(t, speed);
  return result;
}

engine::Vec3 Metodos::MoveLerp(engine::Vec3 from, engine::Vec3 to, float speed, float& t,
                               bool useY) {
  return MoveXZ(from, to, speed, t, useY);
}

engine::Vec3 Metodos::Rotar(engine::Vec3 AngleToRotate, engine::Vec3 from, engine::Vec3 to,
                            float speed, float& t) {
  const engine::Vec3 result =
      AngleToRotate == engine::Vec3(0) ? from : from + (to - from) * std::clamp(t, 0.0f, 1.0f);
  // Runs in the zero case too, so `t` advances even while the result stays at `from`.
  Step(t, speed);
  return result;
}

engine::Vec3 Metodos::RotarLerp(engine::Vec3 AngleToRotate, engine::Vec3 from, engine::Vec3 to,
                                float speed, float& t) {
  return Rotar(AngleToRotate, from, to, speed, t);
}

float Metodos::FixAngle(float angle, float targetAngle) {
  double a = angle;
  const double target = targetAngle;
  // With angle 350 and target 10 the excess over 190 is 160, so one turn comes off and the result
  // is -10.
  a -= TurnsOver(a - (target + 180)) * kTurn;
  a += TurnsOver((target - 180) - a) * kTurn;
  return static_cast<float>(a);
}

float Metodos::KeepAngleInside(float& angle, float desde, float hasta) {
  double a = angle;
  a += TurnsOver(desde - a) * kTurn;
  // The upper bound is applied last and wins: for a range of 0 to 90, 100 becomes -260.
  a -= TurnsOver(a - hasta) * kTurn;
  angle = static_cast<float>(a);
  return angle;
}

float Metodos::angulo(engine::Vec3 direction, const engine::Transform& origen,
                      const engine::Transform* target) {
  if (target) direction = target->position() - origen.position();
  engine::Vec3 local = origen.InverseTransformDirection(direction);
  const float length = glm::length(local);
  // Avoids dividing by zero when the target sits at the origin's own position.
  local = length > 1e-5f ? local / length : engine::Vec3(0);
  // x comes first so that the angle is measured from the forward z axis: local (-1, 0, 0) gives
  // -90, which becomes 270 below.
  float bearing = engine::Atan2Deg(local.x, local.z);
  if (bearing < 0) bearing += 360;
  if (bearing > 360) bearing -= 360;
  return bearing;
}

engine::Vec3 Metodos::FixPosition(engine::Vec3 objPos, engine::Vec3 direccion,
                                  engine::LayerMask layer, float maxDistance) {
  const auto& physics = engine::PhysicsWorld::Of(engine::Context::Current());
  const auto hit =
      physics.Raycast({objPos, direccion}, maxDistance, layer, engine::QueryTriggers::Ignore);
  return hit ? hit->point : engine::Vec3(0);
}

int Metodos::randomNumber(int& lastNumber, int desde, int hasta) {
  // One candidate, or none, would make the draw below loop for ever.
  if (hasta <= 1 || hasta - desde < 2) {
    lastNumber = desde;
    return desde;
  }
  auto& random = engine::Context::Current().random();
  int drawn = random.Range(desde, hasta);
  while (drawn == lastNumber) drawn = random.Range(desde, hasta);
  lastNumber = drawn;
  return drawn;
}

void Metodos::OnStart() {
  layerUI = world().layers().IndexOf("UI");
}

bool Metodos::IsOverUI(engine::Vec2 pos, const std::vector<std::string>* byTag,
                       const std::vector<std::string>* byName) const {
  const bool noFilter = !byTag && !byName;
  for (const engine::UiHit& hit : engine::EventSystem::Of(context()).RaycastAll(pos)) {
    if (hit.layer() != layerUI) continue;
    // Passing either filter, even an empty list, switches AvoidName off.
    const bool ignored = (noFilter && Contains(&AvoidName, hit.name())) ||
                         Contains(byTag, hit.tag()) || Contains(byName, hit.name());
    // An ignored hit does not hide the others: one remaining hit is enough.
    if (!ignored) return true;
  }
  return false;
}

void Metodos::CheckUI(engine::Vec2 pos, engine::Transform*& ui, const std::string& tag) const {
  // Cleared first, so a miss never leaves the caller's earlier object in place.
  ui = nullptr;
  for (const engine::UiHit& hit : engine::EventSystem::Of(context()).RaycastAll(pos)) {
    if (hit.layer() == layerUI && hit.tag() == tag) {
      ui = &hit.object->transform();
      return;
    }
  }
}

}  // namespace cumbre
