/*
 * Picks the point a vault starts from and switches the obstacle's colliders. GetPos moves the
 * chosen point itself when a width limit is set, so it relies on the local positions OnStart saved
 * beforehand.
 */
#include "world/obstaculo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "frame/Eventos.h"
#include "frame/Metodos.h"

namespace cumbre {

namespace {

// Bearings within this far either side of straight ahead count as the front.
constexpr float kFrontFrom = 270;
constexpr float kFrontTo = 90;

}  // namespace

void obstaculo::OnStart() {
  if (startPos) posStart = startPos->localPosition();
  if (endPos) posEnd = endPos->localPosition();
}

engine::Transform* obstaculo::GetPos(const engine::Transform& target) {
  const float bearing = Metodos::angulo({0, 0, 0}, transform(), &target);
  // The front range wraps through 0, hence the "or": 300 and 45 are front, 180 is back, and
  // exactly 90 or 270 is back too.
  const bool front = bearing > kFrontFrom || bearing < kFrontTo;
  engine::Transform* point = front ? startPos.get() : endPos.get();
  if (!point || widthLimitPos == 0) return point;
  const engine::Vec3 remembered = front ? posStart : posEnd;
  // Placing the point on the target turns the target's world position into the point's local
  // space. Only the sideways part is kept: with a limit of 0.5, a local x of 1.2 becomes 0.5,
  // while y and z return to their saved values.
  point->SetPosition(target.position());
  // A negative limit is taken as its size, so the bounds are never reversed.
  const float limit = std::abs(widthLimitPos);
  const float sideways = std::clamp(point->localPosition().x, -limit, limit);
  point->SetLocalPosition({sideways, remembered.y, remembered.z});
  return point;
}

void obstaculo::SetCollidersEnabled(bool enabled) {
  for (const auto& c : col) {
    if (c) c->SetEnabled(enabled);
  }
  for (const auto& c : meshCol) {
    if (c) c->SetEnabled(enabled);
  }
}

void obstaculo::OffColider() {
  SetCollidersEnabled(false);
  if (auto* sequence = GetComponent<Eventos>()) sequence->Accion();
}

// Unlike OffColider, this runs no event sequence.
void obstaculo::OnColider() {
  SetCollidersEnabled(true);
}

void obstaculo::Describe(engine::TypeBuilder<obstaculo>& t) {
  t.Field("startPos", &obstaculo::startPos)
      .Field("endPos", &obstaculo::endPos)
      .Field("col", &obstaculo::col)
      .Field("meshCol", &obstaculo::meshCol)
      .Field("fuerza", &obstaculo::fuerza)
      .Field("widthLimitPos", &obstaculo::widthLimitPos);
  t.Method("OffColider", &obstaculo::OffColider).Method("OnColider", &obstaculo::OnColider);
}

}  // namespace cumbre
