/*
 * Turns a character's position into a grab point by really moving the marker: GetPos puts it on
 * the character, clamps its local position to the box, then reads back world position and angles.
 * The marker therefore stays where the last call left it.
 */
#include "player/ledge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace cumbre {

namespace {

float Clamp(float v, float limit) {
  // A negative limit is taken as its size, so the bounds are never reversed.
  const float l = std::abs(limit);
  return std::clamp(v, -l, l);
}

}  // namespace

engine::Vec3 ledge::GetPos(const engine::Transform& target, engine::Vec2& angles) {
  engine::Transform* marker = pos.get();
  if (!marker) {
    if (!warned) {
      engine::log::Error("'{}': ledge without its grab marker (pos); hands go to its origin",
                         object().name());
      warned = true;
    }
    marker = &transform();
  } else {
    marker->SetPosition(target.position());
    const engine::Vec3 local = marker->localPosition();
    // Clamping in local space lets the box turn with the edge: with LimitSidePos 0.5, a local x of
    // 0.8 becomes 0.5, and a limit of 0 pins that axis to 0.
    marker->SetLocalPosition(
        {Clamp(local.x, LimitSidePos), Clamp(local.y, LimitSideUpDown), Clamp(local.z, LimitDeep)});
  }
  const engine::Vec3 euler = marker->eulerAngles();
  angles = {euler.x, euler.y};
  return marker->position();
}

void ledge::Describe(engine::TypeBuilder<ledge>& t) {
  t.Field("LimitSidePos", &ledge::LimitSidePos)
      .Field("LimitSideUpDown", &ledge::LimitSideUpDown)
      .Field("LimitDeep", &ledge::LimitDeep)
      .Field("timeBeforeClimb", &ledge::timeBeforeClimb)
      .Field("pos", &ledge::pos);
}

}  // namespace cumbre
