/*
 * Works out the camera's pose in LateTick: the axes are brought into range, turned into a
 * direction, and the distance along it is cut short by what a swept sphere hits; last, the object
 * turns to face its aim. DesiredPosition does not range the axes itself, so a call made before
 * LateTick uses their raw values.
 */
#include "camera/OrbitRig.h"

#include <algorithm>

#include "engine/core/MathUtil.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

namespace cumbre {

namespace {

// The unit vector from the target towards the camera for a bearing and an elevation.
engine::Vec3 OrbitDirection(float bearing, float elevation) {
  const engine::Quat turn = engine::FromEuler({elevation, bearing, 0});
  // With both angles at 0 the camera sits on the target's negative Z side.
  return turn * engine::Vec3(0, 0, -1);
}

}  // namespace

void OrbitRig::KeepAxesInRange() {
  horizontalAxis = engine::Repeat(horizontalAxis, 360);
  // std::clamp needs its lower bound first; sorting the two lets limits entered in reverse still
  // work.
  const float low = std::min(minVertical, maxVertical);
  const float high = std::max(minVertical, maxVertical);
  verticalAxis = std::clamp(verticalAxis, low, high);
}

float OrbitRig::ClearDistance(engine::Vec3 centre, engine::Vec3 direction) const {
  const float wanted = std::max(distance, minDistance);
  const auto& physics = engine::PhysicsWorld::Of(context());
  const auto hit = physics.SphereCast({centre, direction}, clearance, wanted, obstacles,
                                      engine::QueryTriggers::Ignore);
  if (!hit) return wanted;
  // With the default distances, a hit at 1.5 puts the camera at 1.5, while a hit at 0.1 still
  // gives 0.5.
  return std::max(hit->distance, minDistance);
}

engine::Vec3 OrbitRig::DesiredPosition() const {
  if (!follow) return transform().position();
  const engine::Vec3 centre = follow->position();
  const engine::Vec3 direction = OrbitDirection(horizontalAxis, verticalAxis);
  return centre + direction * ClearDistance(centre, direction);
}

void OrbitRig::LateTick() {
  KeepAxesInRange();
  if (!follow) return;
  transform().SetPosition(DesiredPosition());
  const engine::Vec3 aim = lookAt ? lookAt->position() : follow->position();
  // Two points this close give no direction to look in, so the rotation stays as it was.
  if (glm::length(aim - transform().position()) > 1e-4f) transform().LookAt(aim);
}

void OrbitRig::Describe(engine::TypeBuilder<OrbitRig>& t) {
  t.Field("follow", &OrbitRig::follow)
      .Field("lookAt", &OrbitRig::lookAt)
      .Field("horizontalAxis", &OrbitRig::horizontalAxis)
      .Field("verticalAxis", &OrbitRig::verticalAxis)
      .Field("minVertical", &OrbitRig::minVertical)
      .Field("maxVertical", &OrbitRig::maxVertical)
      .Field("distance", &OrbitRig::distance)
      .Field("minDistance", &OrbitRig::minDistance)
      .Field("clearance", &OrbitRig::clearance)
      .Field("obstacles", &OrbitRig::obstacles);
}

}  // namespace cumbre
