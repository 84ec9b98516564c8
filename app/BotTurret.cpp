// The bot at a turret: it takes the turret with the pick-up button as a player does, aims it with
// a finger dragged on the camera's half of the screen, holds the fire button while the aim is on
// the target until its shots have hit, and leaves with the turret's leave button.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/BotDriver.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "frame/ManageEvent.h"
#include "player/inputMobile.h"
#include "train/ManageTurret.h"
#include "train/camTurret.h"
#include "train/shootTurret.h"

namespace cumbre::app {

namespace {

constexpr const char* kFireButton = "shoot";
constexpr const char* kLeaveButton = "leave";
// The aim finger moves at most this many pixels a frame, by this share of the step that would
// close the error at once (the turret's smoothing carries the rest).
constexpr float kAimStepPixels = 24;
constexpr float kAimGain = 0.5f;

float Yaw(engine::Vec3 v) {
  return glm::degrees(std::atan2(v.x, v.z));
}

float Pitch(engine::Vec3 v) {
  return -glm::degrees(std::atan2(v.y, std::hypot(v.x, v.z)));
}

}  // namespace

void BotDriver::StartTurret(const BotWaypoint& waypoint) {
  turret_.turret = waypoint.point->object().GetComponent<ManageTurret>();
  turret_.target = waypoint.target;
  if (!turret_.turret || !turret_.target) {
    engine::log::Warn("bot: '{}' is no turret with a target; goes on without it",
                      waypoint.point->object().name());
    return ReleaseStick();
  }
  // Taken with the pick-up button, as any object is claimed; seated once its buttons show.
  StartPickUp(waypoint);
  turret_.stage = TurretStage::Seating;
}

void BotDriver::Turret() {
  switch (turret_.stage) {
    case TurretStage::Seating:
      return SitAtTurret();
    case TurretStage::Aiming:
      return FireTurret();
    case TurretStage::Leaving:
      return StandFromTurret();
    case TurretStage::None:
      return;
  }
}

// Seated once the turret's buttons show, counted from the press of the pick-up button.
void BotDriver::SitAtTurret() {
  const float now = context_.clock().time();
  if (ButtonShown(kFireButton, PackBoton::kTurret)) {
    Happen("bot", {{"what", "turret seated"}},
           fmt::format("bot: sits at the turret, t={:.2f}s", now));
    ListenForHits(true);
    turret_.stage = TurretStage::Aiming;
    turret_.since = now;
    return;
  }
  if (now - legStart_ < kTurretSeatSeconds) return;
  engine::log::Warn("bot: not seated at the turret {:.0f} s after pressing; goes on",
                    kTurretSeatSeconds);
  EndTurret("turret not seated");
}

void BotDriver::FireTurret() {
  const float now = context_.clock().time();
  const std::optional<engine::Vec2> error = TurretAimError();
  const bool done = *turret_.hits >= kTurretHits;
  if (!done && error && now - turret_.since < kTurretFireSeconds) {
    DragAim(*error);
    HoldFire(std::abs(error->x) < kTurretAimDegrees && std::abs(error->y) < kTurretAimDegrees);
    return;
  }
  if (!done) {
    engine::log::Warn("bot: {} of {} turret hits after {:.0f} s; leaves the turret", *turret_.hits,
                      kTurretHits, kTurretFireSeconds);
  }
  HoldFire(false);
  ReleaseAim();
  ListenForHits(false);
  Happen("bot", {{"what", "turret hits"}, {"hits", *turret_.hits}},
         fmt::format("bot: {} turret hits, t={:.2f}s", *turret_.hits, now));
  TapButton(kLeaveButton, PackBoton::kTurret);
  turret_.stage = TurretStage::Leaving;
  turret_.since = now;
}

// Back on foot once the turret's buttons have gone.
void BotDriver::StandFromTurret() {
  const float now = context_.clock().time();
  if (!ButtonShown(kFireButton, PackBoton::kTurret)) return EndTurret("turret left");
  if (now - turret_.since < kTurretSeatSeconds) return;
  engine::log::Warn("bot: still at the turret {:.0f} s after leaving it; goes on",
                    kTurretSeatSeconds);
  EndTurret("turret stuck");
}

void BotDriver::EndTurret(const std::string& what) {
  HoldFire(false);
  ReleaseAim();
  ListenForHits(false);
  turret_.stage = TurretStage::None;
  legStart_ = context_.clock().time();
  Happen("bot", {{"what", what}}, fmt::format("bot: {}, t={:.2f}s", what, legStart_));
}

std::optional<engine::Vec2> BotDriver::TurretAimError() const {
  const ManageTurret* turret = turret_.turret.get();
  const camTurret* aim = turret ? turret->camTurret.get() : nullptr;
  if (!aim || !aim->pivot || !turret_.target) return std::nullopt;
  const engine::Transform& pivot = *aim->pivot;
  const engine::Transform* frame = pivot.parent();
  engine::Vec3 wanted = turret_.target->position() - pivot.position();
  engine::Vec3 facing = pivot.forward();
  if (frame) {
    wanted = frame->InverseTransformDirection(wanted);
    facing = frame->InverseTransformDirection(facing);
  }
  return engine::Vec2{engine::DeltaAngle(Yaw(facing), Yaw(wanted)), Pitch(wanted) - Pitch(facing)};
}

// A turn of one degree takes width / (100 × sensitivity) pixels of drag; a drag up pitches up.
void BotDriver::DragAim(engine::Vec2 error) {
  const engine::Screen& screen = engine::Screen::Of(context_);
  const float width = static_cast<float>(screen.width());
  const float height = static_cast<float>(screen.height());
  const engine::Vec2 centre{width * 0.75f, height * 0.5f};
  if (!turret_.aimDown) {
    input_.TouchBegin(kAimFinger, centre);
    turret_.aimDown = true;
    turret_.aimAt = centre;
    return;
  }
  const float sensitivity = std::max(turret_.turret->camTurret->sensibilidad, 0.01f);
  const float perDegree = width / (100 * sensitivity) * kAimGain;
  const engine::Vec2 step{std::clamp(error.x * perDegree, -kAimStepPixels, kAimStepPixels),
                          std::clamp(-error.y * perDegree, -kAimStepPixels, kAimStepPixels)};
  turret_.aimAt += step;
  // Near the edge of the drag area the finger lifts, to start again from the middle.
  const float margin = camTurret::kAreaMargin + kAimStepPixels;
  const bool inside = turret_.aimAt.x > width * 0.5f + margin && turret_.aimAt.x < width - margin &&
                      turret_.aimAt.y > margin && turret_.aimAt.y < height - margin;
  if (!inside) return ReleaseAim();
  input_.TouchMove(kAimFinger, turret_.aimAt);
}

void BotDriver::ReleaseAim() {
  if (!turret_.aimDown) return;
  input_.TouchEnd(kAimFinger);
  turret_.aimDown = false;
}

void BotDriver::HoldFire(bool held) {
  if (held == turret_.fireHeld) return;
  const std::optional<engine::Vec2> point = ButtonPoint(kFireButton, PackBoton::kTurret);
  if (held && !point) return;
  if (held) {
    input_.TouchBegin(kHoldFinger, *point);
  } else {
    input_.TouchEnd(kHoldFinger);
  }
  turret_.fireHeld = held;
}

// The hits the hub hears while the bot sits: only the user's own gun reports them.
void BotDriver::ListenForHits(bool on) {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  if (!on) {
    if (turret_.listener != 0) hub->SetDamageEnemy.RemoveListener(turret_.listener);
    turret_.listener = 0;
    return;
  }
  *turret_.hits = 0;
  std::shared_ptr<int> hits = turret_.hits;
  turret_.listener = hub->SetDamageEnemy.AddListener([hits](float) { ++*hits; });
}

}  // namespace cumbre::app
