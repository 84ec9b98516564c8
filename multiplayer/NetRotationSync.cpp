/*
 * Carries two euler angles from the client that owns the view to the copies on the other clients.
 * OnSerialize is both ends of the stream: writing sends local x and y as one Vec2, reading checks
 * the value and merely stores it in CatchRot. Tick does the turning, frame by frame, so movement
 * does not depend on how often updates arrive.
 */
#include "multiplayer/NetRotationSync.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/RoomClient.h"

namespace cumbre {

namespace {

// `angle` moved by whole turns to within 180 degrees of `reference`.
float NearestTo(float reference, float angle) {
  return reference + engine::DeltaAngle(reference, angle);
}

}  // namespace

bool NetRotationSync::Online() const {
  const auto* room = context().Find<engine::net::RoomClient>();
  return room && room->InRoom();
}

void NetRotationSync::OnCreate() {
  if (!Online()) {
    world().Destroy(this);
    return;
  }
  // Until the owner's first update the copy holds its spawn pose, not the world's axes.
  const engine::Vec3 euler = transform().localEulerAngles();
  CatchRot = {euler.x, euler.y};
}

void NetRotationSync::Tick() {
  if (!pv || pv->isMine()) return;
  const engine::Vec3 euler = transform().localEulerAngles();
  // The target is restated near the current angle before blending. With yaw at 350 and 10
  // received, DeltaAngle gives 20, the target becomes 370 and the copy turns 20 degrees forward
  // instead of 340 back.
  CatchRot = {NearestTo(euler.x, CatchRot.x), NearestTo(euler.y, CatchRot.y)};
  // Without the upper bound a long frame would carry the turn past its target.
  const float f = std::clamp(clock().deltaTime() * Smooth, 0.0f, 1.0f);
  transform().SetLocalEulerAngles(
      {euler.x + (CatchRot.x - euler.x) * f, euler.y + (CatchRot.y - euler.y) * f, 0});
}

void NetRotationSync::OnSerialize(engine::net::StateStream& stream,
                                  const engine::net::Sender* sender) {
  if (stream.IsWriting()) {
    const engine::Vec3 euler = transform().localEulerAngles();
    stream.SendNext(engine::Vec2(euler.x, euler.y));
    return;
  }
  const engine::Value received = stream.ReceiveNext();
  const engine::Vec2 angles = received.AsVec2({NAN, NAN});
  // Checked before CatchRot changes, because a NaN stored there would be blended into the
  // transform by the next Tick.
  if (!received.Is<engine::Vec2>() || !std::isfinite(angles.x) || !std::isfinite(angles.y)) {
    Refuse(sender);
    return;
  }
  CatchRot = angles;
}

// One line per component: a peer that keeps sending bad updates cannot fill the log.
void NetRotationSync::Refuse(const engine::net::Sender* sender) {
  if (warned_) return;
  warned_ = true;
  engine::log::Warn(
      "'{}': rotation update from actor {} is not two finite angles; dropped, and later ones "
      "silently",
      object().name(), sender ? sender->actor : 0);
}

void NetRotationSync::Describe(engine::TypeBuilder<NetRotationSync>& t) {
  t.Field("Smooth", &NetRotationSync::Smooth).Field("pv", &NetRotationSync::pv);
}

}  // namespace cumbre
