/*
 * Plays a route of waypoints by writing synthetic touches into the scripted input ahead of each
 * frame and by comparing the character's state after it. BeforeFrame runs a priority chain:
 * fingers already in motion first, then death, then the activity in progress, then walking to the
 * current waypoint. Arriving at a waypoint may start an activity (vault, pick-up, ledge, ride,
 * endurance, turret), which holds the route across frames until its own state is cleared. The
 * route index moves on when the activity starts, not when it ends. AfterFrame reports nothing
 * until BeforeFrame has found the character.
 */
#include "app/BotDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/JournalPosition.h"
#include "camera/cam.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Rounding.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CharacterMover.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "frame/ManageGame.h"
#include "frame/playerHealth.h"
#include "player/climb.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"
#include "world/Resistir.h"
#include "world/obstaculo.h"

namespace cumbre::app {

namespace {

// Button ids of the on-foot pack.
constexpr const char* kJumpButton = "Saltar";
constexpr const char* kRunButton = "Correr";
constexpr const char* kCrouchButton = "Agachar";
constexpr const char* kSavePointButton = "savepoint";
constexpr const char* kLoadPointButton = "loadpoint";
// A camera drag moves this many pixels a frame.
constexpr float kDragStep = 12;
// Frames off the ground before touching it again counts as a landing.
constexpr int kAirborneFrames = 3;
// Camera steering on runs: it starts beyond the first angle, stops within the second, and
// drags this many pixels a frame per degree off.
constexpr float kSteerStartDegrees = 6;
constexpr float kSteerDoneDegrees = 2;
// At 10 degrees off this gives 4 pixels a frame; from 30 degrees on the result reaches kDragStep
// and is clamped there.
constexpr float kSteerGain = 0.4f;

std::string Text(engine::Vec3 v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

// The result goes to the scripted input as a touch position without conversion, so a rect's world
// space and touch space are taken to be the same.
engine::Vec2 Centre(const engine::RectTransform& rect) {
  return rect.worldRect().center();
}

}  // namespace

// The character is not looked up here; BeforeFrame does that, since the map may not have one yet.
BotDriver::BotDriver(engine::Context& context, engine::ScriptedInput& input, BotRoute& route)
    : context_(context), route_(&route), input_(input) {}

// Caches the character and its parts once the game manager has a player, and returns false until
// then. A component may be absent, so code that uses one of these references has to check it
// first.
bool BotDriver::FindCharacter() {
  if (character_) return true;
  ManageGame* game = ManageGame::mg.get().get();
  if (!game || !game->jugador) return false;
  character_ = game->jugador;
  animator_ = character_->GetComponent<engine::Animator>();
  mover_ = character_->GetComponent<engine::CharacterMover>();
  control_ = character_->GetComponent<controlador>();
  climb_ = character_->GetComponent<climb>();
  buttons_ = game->inputMobile;
  stick_ = game->joystick;
  camera_ = game->MainCamara;
  // Without a main camera from the game manager, a camera found in the world stands in; with none
  // at all, StickVector falls back to the world's z axis.
  if (!camera_) {
    if (auto* camera = context_.world().FindComponent<engine::Camera>())
      camera_ = &camera->transform();
  }
  // The first leg is timed from here, so the wait for the character does not count towards giving
  // up the first waypoint.
  legStart_ = context_.clock().time();
  Happen("bot",
         {{"what", "start"},
          {"character", character_->name()},
          {"position", PositionJson(character_->transform().position())}},
         fmt::format("bot: playing '{}' from {}", character_->name(),
                     Text(character_->transform().position())));
  return true;
}

// Null means the index has run past the last waypoint, which callers take as the end of the route.
const BotWaypoint* BotDriver::Current() const {
  if (!route_ || index_ >= route_->waypoints.size()) return nullptr;
  return &route_->waypoints[index_];
}

// At most one handler runs a frame, as each branch returns. The drag and the taps are fed before
// any of those returns, so a finger that is down still comes up, and queued taps still go out,
// while the character is dead or after the route is done.
void BotDriver::BeforeFrame() {
  if (!FindCharacter()) return;
  FeedCameraDrag();
  FeedTaps();
  if (WatchDeath()) return Revive();
  // Tested after death, so the bot goes on reviving the character once the route is complete.
  if (finished_) return;
  if (vault_ != VaultStage::None) return PrepareVault();
  if (ledge_ != LedgeStage::None) return Ledge();
  if (!pickUpObject_.empty()) return PickUp();
  if (riding_) return Ride();
  if (endurance_) return Endure();
  if (turret_.stage != TurretStage::None) return Turret();
  const BotWaypoint* waypoint = Current();
  if (!waypoint || !waypoint->point) return Finish();
  // Handled before the distance test because the point here is a screen button, not a place to
  // walk to.
  if (waypoint->action == BotAction::Tap) return Tap(*waypoint);
  const engine::Vec3 position = character_->transform().position();
  const engine::Vec3 target = waypoint->point->position();
  // Only the ground plane counts: a waypoint 5 units above the character but 0.5 away on x and z
  // is 0.5 away here.
  const engine::Vec2 offset{target.x - position.x, target.z - position.z};
  if (glm::length(offset) <= waypoint->radius || InReach(*waypoint)) return Arrive(*waypoint);
  if (context_.clock().time() - legStart_ > kGiveUpSeconds) {
    engine::log::Warn("bot: gave up on waypoint {} '{}' at {}", index_,
                      waypoint->point->object().name(), Text(position));
    // Skips the waypoint without running its action or counting it as reached. The clock has to
    // restart with the index, or the next waypoint would be given up on the following frame.
    ++index_;
    legStart_ = context_.clock().time();
    return;
  }
  // Repeated each frame of the leg: it costs nothing when the state already matches, and retries
  // when the button could not be found before.
  ApplyMove(waypoint->move);
  Steer(target);
  if (waypoint->move == BotMove::Run) SteerCamera(target);
}

// Starts the waypoint's action, then moves the index on. A plain jump leaves the stick down, so
// the character keeps its direction through it, while actions that need it to stand still release
// the stick in their Start method.
void BotDriver::Arrive(const BotWaypoint& waypoint) {
  const engine::Vec3 position = character_->transform().position();
  const std::string name = waypoint.point->object().name();
  Happen("waypoint", {{"index", index_}, {"name", name}, {"position", PositionJson(position)}},
         fmt::format("bot: waypoint {} '{}' reached at {}, t={:.2f}s", index_, name, Text(position),
                     context_.clock().time()));
  ++reached_;
  if (waypoint.action == BotAction::Jump) TapButton(kJumpButton);
  if (waypoint.action == BotAction::Vault) StartVault();
  if (waypoint.action == BotAction::PickUp) StartPickUp(waypoint);
  if (waypoint.action == BotAction::Climb || waypoint.action == BotAction::Drop) {
    StartLedge(waypoint);
  }
  if (waypoint.action == BotAction::Ride) StartRide();
  if (waypoint.action == BotAction::Endure) StartEndure(waypoint);
  if (waypoint.action == BotAction::Turret) StartTurret(waypoint);
  if (waypoint.action == BotAction::Hold) Hold(waypoint.item);
  if (waypoint.action == BotAction::SavePoint) TapButton(kSavePointButton);
  if (waypoint.action == BotAction::LoadPoint) TapButton(kLoadPointButton);
  if (waypoint.lookPixels != 0) StartCameraDrag(waypoint.lookPixels);
  ++index_;
  legStart_ = context_.clock().time();
  // After the last waypoint the route ends at once only if nothing is in progress. Otherwise the
  // activity runs out first, and the BeforeFrame after it finds no waypoint and finishes.
  if (!Current() && !Busy()) Finish();
}

// An object to claim (or a turret to take) is reached once the pick-up button shows near it while
// the character faces it (so the button is the object's, not a neighbour's, nor still the one
// claimed before), or at the waypoint's radius.
bool BotDriver::InReach(const BotWaypoint& waypoint) const {
  const bool claims = waypoint.action == BotAction::PickUp || waypoint.action == BotAction::Turret;
  if (!claims || !ButtonShown(kPickupButton) || !Faces(waypoint.point->position())) return false;
  const engine::Vec3 offset = waypoint.point->position() - character_->transform().position();
  return glm::length(engine::Vec2(offset.x, offset.z)) <= kPickUpReach;
}

// Compares the dot product of the two flattened, normalized directions with the cosine of the
// limit: for 30 degrees it must be at least about 0.866. Standing on the point counts as facing
// it, as there is no direction left to compare; a heading that is straight up or down does not.
bool BotDriver::Faces(engine::Vec3 point) const {
  engine::Vec3 towards = point - character_->transform().position();
  towards.y = 0;
  if (glm::length(towards) < 1e-3f) return true;
  engine::Vec3 forward = character_->transform().forward();
  forward.y = 0;
  if (glm::length(forward) < 1e-3f) return false;
  return glm::dot(glm::normalize(towards), glm::normalize(forward)) >=
         std::cos(glm::radians(kPickUpFacingDegrees));
}

// A player stops at the object, and presses the pick-up button once the interaction check shows
// it (the character stands on the ground, facing the object, and may interact).
void BotDriver::StartPickUp(const BotWaypoint& waypoint) {
  ReleaseStick();
  ReleaseSteer();
  SetRunHeld(false);
  SetCrouched(false);
  // The name doubles as the state flag: while it is not empty, BeforeFrame goes to PickUp and Busy
  // holds the route open.
  pickUpObject_ = waypoint.point->object().name();
  pickUpStart_ = context_.clock().time();
}

// What a scene event does when the player takes an item in the hands.
void BotDriver::Hold(int item) {
  // Goes straight to the character as a message; no button is touched for it.
  character_->SendMessage("Hold", engine::Value(item));
  Happen("bot", {{"what", "hold"}, {"item", item}},
         fmt::format("bot: takes item {} in the hands, t={:.2f}s", item, context_.clock().time()));
}

// Ends in one of two ways, with a tap as soon as the button shows or with a warning once the wait
// runs out. Both restart the leg's clock, so the time spent here is not charged to the next
// waypoint.
void BotDriver::PickUp() {
  if (ButtonShown(kPickupButton)) {
    TapButton(kPickupButton);
    Happen("bot", {{"what", "pickup"}, {"object", pickUpObject_}},
           fmt::format("bot: presses pick-up at '{}', t={:.2f}s", pickUpObject_,
                       context_.clock().time()));
  } else if (context_.clock().time() - pickUpStart_ < kPickUpWaitSeconds) {
    return;
  } else {
    engine::log::Warn("bot: no pick-up button at '{}' after {:.0f} s; goes on without it",
                      pickUpObject_, kPickUpWaitSeconds);
  }
  pickUpObject_.clear();
  legStart_ = context_.clock().time();
}

void BotDriver::StartRide() {
  ReleaseStick();
  ReleaseSteer();
  SetRunHeld(false);
  SetCrouched(false);
  riding_ = true;
  rideStart_ = rideStill_ = context_.clock().time();
  rideFrom_ = rideLast_ = character_->transform().position();
  // Has to be cleared for each ride, or the distance of an earlier one would let this one end
  // before the platform moves.
  rideFarthest_ = 0;
}

// The ride is over once the platform has carried the character far enough and stopped.
void BotDriver::Ride() {
  const float now = context_.clock().time();
  const engine::Vec3 at = character_->transform().position();
  // Compares with the last place recorded as moved to, not with the previous frame, so slow motion
  // adds up: at 0.004 units a frame the third frame is 0.012 away and counts as movement.
  if (glm::distance(at, rideLast_) > 0.01f) {
    rideLast_ = at;
    rideStill_ = now;
  }
  // Keeps the maximum, because a platform that loops may bring the character back to where it
  // started. The rest before departure does not end the ride, as the distance is still too short.
  // An elevator that rises 4 units and stops at t=10 ends the ride at about t=10.5.
  rideFarthest_ = std::max(rideFarthest_, glm::distance(at, rideFrom_));
  if (rideFarthest_ >= kRideDistance && now - rideStill_ >= kRideRestSeconds) {
    Happen("bot", {{"what", "ride over"}, {"height", at.y}},
           fmt::format("bot: ride over at height {:.2f}, t={:.2f}s", at.y, now));
  } else if (now - rideStart_ < kRideWaitSeconds) {
    return;
  } else {
    engine::log::Warn("bot: no ride after {:.0f} s; goes on from {}", kRideWaitSeconds, Text(at));
  }
  // Also reached when the wait runs out, even if the platform is still moving.
  riding_ = false;
  legStart_ = now;
}

// A player holding out stands still in the end zone until the bar is full and the point taken.
void BotDriver::StartEndure(const BotWaypoint& waypoint) {
  ReleaseStick();
  ReleaseSteer();
  SetRunHeld(false);
  SetCrouched(false);
  // If the object has no such component the reference stays empty, which BeforeFrame and Busy read
  // as no activity, so the bot heads for the next waypoint.
  endurance_ = engine::Ref<Resistir>(waypoint.point->object().GetComponent<Resistir>());
  endureStart_ = context_.clock().time();
  if (!endurance_) {
    engine::log::Warn("bot: '{}' is no endurance point; goes on", waypoint.point->object().name());
  }
}

void BotDriver::Endure() {
  const float now = context_.clock().time();
  if (endurance_->finished()) {
    Happen("bot", {{"what", "endured"}, {"object", endurance_->object().name()}},
           fmt::format("bot: endured at '{}' for {:.2f} s, t={:.2f}s", endurance_->object().name(),
                       now - endureStart_, now));
  } else if (now - endureStart_ < kEndureWaitSeconds) {
    return;
  } else {
    engine::log::Warn("bot: '{}' not claimed after {:.0f} s; goes on", endurance_->object().name(),
                      kEndureWaitSeconds);
  }
  // Emptying the reference is what ends the activity, so it comes after the messages that read the
  // object's name.
  endurance_ = {};
  legStart_ = now;
}

// A tap on the screen button the waypoint names, once it shows (a panel's button, say).
void BotDriver::Tap(const BotWaypoint& waypoint) {
  // Called each frame while its waypoint is current. It has no stage of its own, and so moves the
  // index itself instead of going through Arrive.
  const std::string& name = waypoint.point->object().name();
  const auto* rect = waypoint.point->object().GetComponent<engine::RectTransform>();
  // One finger taps: a tap still in the air goes first.
  if (!taps_.empty() || context_.clock().frameCount() < tapFreeFrame_) return;
  // The wait for the button is measured from the start of the leg. When it runs out the route goes
  // on, and the waypoint is counted like a tapped one.
  if (!rect || !waypoint.point->object().activeInHierarchy()) {
    if (context_.clock().time() - legStart_ <= kPickUpWaitSeconds) return;
    engine::log::Warn("bot: no button '{}' after {:.0f} s; goes on without it", name,
                      kPickUpWaitSeconds);
  } else {
    const engine::Vec2 point = Centre(*rect);
    input_.TouchBegin(kTapFinger, point);
    input_.TouchEnd(kTapFinger);
    // Down in this frame and up in the next, so a tap in frame 100 leaves the finger free from
    // frame 102.
    tapFreeFrame_ = context_.clock().frameCount() + 2;
    Happen("bot", {{"what", "tap"}, {"button", name}},
           fmt::format("bot: taps '{}', t={:.2f}s", name, context_.clock().time()));
  }
  ++reached_;
  ++index_;
  legStart_ = context_.clock().time();
  if (!Current() && !Busy()) Finish();
}

// The jump button vaults only from the idle state, with the stick forward or run held: the bot
// stops, waits for idle, holds run, then taps jump; the next leg takes over from there.
void BotDriver::StartVault() {
  ReleaseStick();
  ReleaseSteer();
  SetRunHeld(false);
  vault_ = VaultStage::Stopping;
  vaultStart_ = context_.clock().time();
}

void BotDriver::PrepareVault() {
  // Tested first so that run is pressed one frame and jump tapped on a later one; the jump then
  // finds run already held. Run is left held, and the next leg's ApplyMove settles it.
  if (vault_ == VaultStage::RunHeld) {
    TapButton(kJumpButton);
    vault_ = VaultStage::None;
    return;
  }
  // A missing animator or control counts as idle, as there is no state to wait for. If idle does
  // not come within kIdleWaitSeconds, the vault is tried anyway.
  const bool idle =
      !animator_ || !control_ || animator_->GetCurrentStateInfo(0).IsName(control_->Reposo);
  if (!idle && context_.clock().time() - vaultStart_ < kIdleWaitSeconds) return;
  SetRunHeld(true);
  vault_ = VaultStage::RunHeld;
}

// At a ledge a player keeps the stick towards the wall and taps jump; hanging, pushes the stick
// on to climb or, after a moment, pulls it back to let go; then waits to stand again.
void BotDriver::StartLedge(const BotWaypoint& waypoint) {
  // The stick is not released here, unlike in the other Start methods: JumpAtLedge steers with it
  // from the next frame on.
  ReleaseSteer();
  SetRunHeld(false);
  SetCrouched(false);
  ledge_ = LedgeStage::Jumping;
  ledgeAction_ = waypoint.action;
  ledgeAt_ = waypoint.point->position();
  // The tap below is the first try, so the count starts at one.
  ledgeJumps_ = 1;
  ledgeStart_ = context_.clock().time();
  TapButton(kJumpButton);
}

void BotDriver::Ledge() {
  const float since = context_.clock().time() - ledgeStart_;
  switch (ledge_) {
    case LedgeStage::Jumping:
      return JumpAtLedge();
    case LedgeStage::Hanging:
      return HangOnLedge();
    case LedgeStage::Standing:
      // Standing ends on touching the ground, or after the time limit so that a long fall cannot
      // hold up the route. Without a mover the ground cannot be tested, and the stage ends at
      // once.
      if (!mover_ || mover_->isGrounded() || since > kLedgeJumpSeconds) {
        ledge_ = LedgeStage::None;
        legStart_ = context_.clock().time();
      }
      return;
    case LedgeStage::None:
      return;
  }
}

void BotDriver::JumpAtLedge() {
  // The target is recomputed one unit ahead each frame, so the stick keeps pushing at the wall
  // however close the character gets.
  Steer(TowardsLedge(1));
  const float now = context_.clock().time();
  if (climb_ && climb_->isOnLedge) {
    ledge_ = LedgeStage::Hanging;
    ledgeStart_ = now;
    Happen("bot",
           {{"what", "hangs"}, {"position", PositionJson(character_->transform().position())}},
           fmt::format("bot: hangs from the ledge, t={:.2f}s", now));
    return;
  }
  const bool grounded = !mover_ || mover_->isGrounded();
  // A new jump needs both the time to have passed and ground underfoot, so a try is not spent in
  // mid-air. With three jumps of at least 1.5 s each, the bot gives up 4.5 s after the first at
  // the earliest.
  if (now - ledgeStart_ < kLedgeJumpSeconds || !grounded) return;
  if (ledgeJumps_ >= kLedgeJumps) {
    engine::log::Warn("bot: no ledge caught after {} jumps at {}; goes on", ledgeJumps_,
                      Text(ledgeAt_));
    ledge_ = LedgeStage::None;
    return;
  }
  ++ledgeJumps_;
  ledgeStart_ = now;
  TapButton(kJumpButton);
}

void BotDriver::HangOnLedge() {
  const float now = context_.clock().time();
  // Climbing up and letting go both show as the flag going false, so both lead to the Standing
  // stage. The stick is released so that it does not walk the character off.
  if (climb_ && !climb_->isOnLedge) {
    ReleaseStick();
    ledge_ = LedgeStage::Standing;
    ledgeStart_ = now;
    return;
  }
  if (ledgeAction_ == BotAction::Climb) return Steer(TowardsLedge(1));
  // To drop, the stick first rests for kHangSeconds and only then is pulled away from the wall.
  if (now - ledgeStart_ < kHangSeconds) return ReleaseStick();
  Steer(TowardsLedge(-1));
}

engine::Vec3 BotDriver::TowardsLedge(float ahead) const {
  const engine::Vec3 position = character_->transform().position();
  engine::Vec3 towards = ledgeAt_ - position;
  towards.y = 0;
  // Directly above or below the ledge point there is no horizontal direction, and normalizing a
  // zero vector would give no usable numbers, so the character's heading is used.
  if (glm::length(towards) < 1e-3f) towards = character_->transform().forward();
  return position + glm::normalize(towards) * ahead;
}

void BotDriver::Finish() {
  if (finished_) return;
  finished_ = true;
  ReleaseStick();
  ReleaseSteer();
  SetRunHeld(false);
  // May queue a tap to stand up; FeedTaps still sends it after the route is finished, as
  // BeforeFrame calls it before testing finished_.
  SetCrouched(false);
  Happen("bot", {{"what", "route complete"}, {"reached", reached_}},
         fmt::format("bot: route complete, {} waypoint{} reached, t={:.2f}s", reached_,
                     reached_ == 1 ? "" : "s", context_.clock().time()));
}

// Works over several frames: the first call presses the stick's centre, later calls move the
// finger. A caller therefore has to repeat it each frame for the character to move.
void BotDriver::Steer(engine::Vec3 target) {
  const std::optional<engine::Vec2> spot = StickPoint();
  // The stick takes touches once it has built itself (its travel radius is known).
  if (!spot || stick_->radio <= 0) return;
  // A press the stick did not take (it was busy or locked) is lifted and tried again on the next
  // frame: a finger cannot go up and down again in one frame.
  if (stickDown_ && stick_->toqueId != kStickFinger) return ReleaseStick();
  if (!stickDown_) {
    input_.TouchBegin(kStickFinger, *spot);
    stickDown_ = true;
    return;
  }
  const float travel = stick_->radio;
  const engine::Vec3 toTarget = target - character_->transform().position();
  // The direction has unit length, so the stick is pushed to its full travel: with a radius of 50
  // and a target straight to the right, the finger goes 50 to the right of the centre. On top of
  // the target the vector is zero and the stick rests.
  input_.TouchMove(kStickFinger, *spot + StickVector(toTarget) * travel);
}

// A run goes where the camera looks, so on a run the bot turns the camera towards the target
// the way a player does: a drag on the camera's half, in proportion to the angle off.
void BotDriver::SteerCamera(engine::Vec3 target) {
  // A scripted drag has priority, so two fingers do not turn the camera at once.
  if (drag_.framesLeft > 0) return ReleaseSteer();
  const engine::Vec2 stick = StickVector(target - character_->transform().position());
  // With x to the right and y ahead, swapping the usual order of arguments makes zero mean
  // straight ahead and positive mean right: a stick of (0.71, 0.71) is 45 degrees.
  const float degrees = glm::degrees(std::atan2(stick.x, stick.y));
  // The two limits keep the finger from flickering on and off: at 4 degrees a finger that is down
  // goes on dragging, while one that is up stays up.
  if (std::abs(degrees) < kSteerDoneDegrees) return ReleaseSteer();
  if (!steerHeld_) {
    if (std::abs(degrees) < kSteerStartDegrees) return;
    const engine::Screen& screen = engine::Screen::Of(context_);
    steerAt_ = {screen.width() * 0.75f, screen.height() * 0.5f};
    input_.TouchBegin(kSteerFinger, steerAt_);
    steerHeld_ = true;
    return;
  }
  const float width = static_cast<float>(engine::Screen::Of(context_).width());
  // At 20 degrees off the finger moves 8 pixels; at 50 degrees the 20 it would move are cut to 12.
  steerAt_.x += std::clamp(degrees * kSteerGain, -kDragStep, kDragStep);
  // Near the edge of its half the finger lifts, to start again from the middle.
  if (steerAt_.x > width - cam::kAreaMargin - kDragStep || steerAt_.x < width * 0.5f + kDragStep) {
    return ReleaseSteer();
  }
  input_.TouchMove(kSteerFinger, steerAt_);
}

// Compares the player's flag with the remembered dead_, so dropping the work and reporting happen
// once per change, not each frame. Without a game manager or health component the character counts
// as alive.
bool BotDriver::WatchDeath() {
  const ManageGame* game = ManageGame::mg.get().get();
  const bool dead = game && game->ph && game->ph->muerto;
  if (dead && !dead_) {
    dead_ = true;
    nextReviveTap_ = 0;
    // Dropped activities are not resumed: Arrive has already moved the index on, so after reviving
    // the bot heads for the waypoint that follows.
    vault_ = VaultStage::None;
    ledge_ = LedgeStage::None;
    pickUpObject_.clear();
    riding_ = false;
    endurance_ = {};
    if (turret_.stage != TurretStage::None) EndTurret("turret dropped");
    ReleaseStick();
    ReleaseSteer();
    SetRunHeld(false);
    Happen("bot",
           {{"what", "dead"}, {"position", PositionJson(character_->transform().position())}},
           fmt::format("bot: dead at {}", Text(character_->transform().position())));
  } else if (!dead && dead_) {
    dead_ = false;
    legStart_ = context_.clock().time();
    Happen("bot",
           {{"what", "revived"}, {"position", PositionJson(character_->transform().position())}},
           fmt::format("bot: revived at {}", Text(character_->transform().position())));
  }
  return dead_;
}

// Taps the revive button through the screen, as a finger would; a tap while the character
// gets up starts nothing.
void BotDriver::Revive() {
  // Sends at most one tap per kReviveTapSeconds: after one at t=12 the next comes at t=13 or
  // later. If no button is found the time is left alone, so the search is repeated on the next
  // frame.
  const float now = context_.clock().time();
  if (now < nextReviveTap_) return;
  const std::optional<engine::Vec2> point = RevivePoint();
  if (!point) return;
  input_.TouchBegin(kTapFinger, *point);
  input_.TouchEnd(kTapFinger);
  nextReviveTap_ = now + kReviveTapSeconds;
  Happen("bot", {{"what", "revive tap"}}, "bot: taps the revive button");
}

// The centre of the shown button that revives the player.
std::optional<engine::Vec2> BotDriver::RevivePoint() const {
  // Recognises the button by the call wired to its press, not by its name, and skips buttons that
  // are hidden, directly or through a parent.
  for (const engine::Button* button : context_.world().FindComponents<engine::Button>()) {
    if (!button->object().activeInHierarchy()) continue;
    const auto& calls = button->onPress.persistentCalls;
    const bool revives = std::any_of(calls.begin(), calls.end(), [](const auto& call) {
      return call.component == "playerHealth" && call.method == "CheckRevive";
    });
    const engine::RectTransform* rect = button->object().GetComponent<engine::RectTransform>();
    if (revives && rect) return Centre(*rect);
  }
  return std::nullopt;
}

// Does nothing with the finger already up, so callers can release without checking first.
// ReleaseStick works the same way.
void BotDriver::ReleaseSteer() {
  if (!steerHeld_) return;
  input_.TouchEnd(kSteerFinger);
  steerHeld_ = false;
}

void BotDriver::ReleaseStick() {
  if (!stickDown_) return;
  input_.TouchEnd(kStickFinger);
  stickDown_ = false;
}

// Expresses a world direction in the camera's ground frame, x to its right and y ahead, because
// the stick is read relative to the view. A target 3 to the right and 4 ahead gives (0.6, 0.8);
// its height plays no part. A camera looking straight down has no heading, so the z axis is used.
engine::Vec2 BotDriver::StickVector(engine::Vec3 toTarget) const {
  engine::Vec3 forward = camera_ ? camera_->forward() : engine::Vec3{0, 0, 1};
  forward.y = 0;
  if (glm::length(forward) < 1e-4f) forward = {0, 0, 1};
  forward = glm::normalize(forward);
  // The heading turned a quarter to the right on the ground: ahead along z gives right along x.
  const engine::Vec3 right{forward.z, 0, -forward.x};
  const engine::Vec2 stick{glm::dot(toTarget, right), glm::dot(toTarget, forward)};
  return glm::length(stick) < 1e-4f ? engine::Vec2{0, 0} : glm::normalize(stick);
}

// Run and crouch exclude each other, and any other move clears both.
void BotDriver::ApplyMove(BotMove move) {
  SetRunHeld(move == BotMove::Run);
  SetCrouched(move == BotMove::Crouch);
}

// If the button cannot be found, neither the finger nor runHeld_ changes, so the next call tries
// again.
void BotDriver::SetRunHeld(bool held) {
  if (held == runHeld_) return;
  const std::optional<engine::Vec2> point = ButtonPoint(kRunButton);
  if (!point) return;
  if (held) {
    input_.TouchBegin(kHoldFinger, *point);
  } else {
    input_.TouchEnd(kHoldFinger);
  }
  runHeld_ = held;
}

// The same tap serves for crouching and standing up, so one is sent only when the wanted state
// differs from crouched_, the bot's own record.
void BotDriver::SetCrouched(bool crouched) {
  if (crouched == crouched_ || !ButtonPoint(kCrouchButton)) return;
  TapButton(kCrouchButton);
  crouched_ = crouched;
  Happen("bot", {{"what", crouched ? "crouch" : "stand up"}},
         fmt::format("bot: {}, t={:.2f}s", crouched ? "crouches" : "stands up",
                     context_.clock().time()));
}

// A tap is down one frame and up the next, so a tap asked for while the finger is still up in
// the air waits its turn.
void BotDriver::TapButton(const std::string& id, int pack) {
  // Joins the queue even when the finger is free, which keeps taps in the order asked for; the
  // call below sends it in this frame if it can.
  taps_.emplace_back(id, pack);
  FeedTaps();
}

void BotDriver::FeedTaps() {
  const uint64_t frame = context_.clock().frameCount();
  // Sending a tap moves tapFreeFrame_ past this frame and so ends the loop. Two taps queued in
  // frame 100 go out in frames 100 and 102.
  while (!taps_.empty() && frame >= tapFreeFrame_) {
    const std::optional<engine::Vec2> point =
        ButtonPoint(taps_.front().first, taps_.front().second);
    // Removed before the point is checked, so a button that cannot be found is dropped and the
    // next in the queue gets its turn in the same frame.
    taps_.pop_front();
    if (!point) continue;
    input_.TouchBegin(kTapFinger, *point);
    input_.TouchEnd(kTapFinger);
    tapFreeFrame_ = frame + 2;
  }
}

// Null if any link is absent: the touch controls, the pack, the id in it, or the button object
// itself. Callers can use button->button without a further check.
const Boton* BotDriver::PackButton(const std::string& id, int pack) const {
  PackBoton* buttons = buttons_ ? buttons_->GetPackBot(pack) : nullptr;
  const Boton* button = buttons ? buttons->Press(id) : nullptr;
  return button && button->button ? button : nullptr;
}

// Does not test whether the button is showing; a hidden one still yields its centre. ButtonShown
// is the test for that.
std::optional<engine::Vec2> BotDriver::ButtonPoint(const std::string& id, int pack) const {
  const Boton* button = PackButton(id, pack);
  if (!button) return std::nullopt;
  const engine::RectTransform* rect = button->button->rectTransform();
  if (!rect) return std::nullopt;
  return Centre(*rect);
}

bool BotDriver::ButtonShown(const std::string& id, int pack) const {
  const Boton* button = PackButton(id, pack);
  return button && button->button->object().activeInHierarchy();
}

std::optional<engine::Vec2> BotDriver::StickPoint() const {
  // The third entry of the stick's list is the one whose rectangle takes the press, so a shorter
  // list gives no point and Steer does nothing.
  if (!stick_ || stick_->joyStick.size() < 3 || !stick_->joyStick[2]) return std::nullopt;
  const auto* area = stick_->joyStick[2]->GetComponent<engine::RectTransform>();
  if (!area) return std::nullopt;
  return Centre(*area);
}

void BotDriver::StartCameraDrag(float pixels) {
  // A drag in progress is left to run; the new one is dropped, not queued.
  if (drag_.framesLeft > 0) return;
  const engine::Screen& screen = engine::Screen::Of(context_);
  drag_.position = {screen.width() * 0.75f, screen.height() * 0.5f};
  // Rounding up keeps a step within kDragStep: 100 pixels need 8.33 steps, so 9 frames of about
  // 11.1 pixels. At least one frame is kept, as the count divides the pixels below. The sign stays
  // in the step, so a negative distance drags to the left.
  drag_.framesLeft =
      std::max(1, engine::TruncateToInt32(std::ceil(std::abs(pixels) / kDragStep)).value_or(1));
  drag_.stepPixels = pixels / static_cast<float>(drag_.framesLeft);
  input_.TouchBegin(kCameraFinger, drag_.position);
  Happen("bot", {{"what", "camera drag"}, {"pixels", pixels}},
         fmt::format("bot: drags the camera {:.0f} px", pixels));
}

void BotDriver::FeedCameraDrag() {
  if (drag_.framesLeft <= 0) return;
  if (--drag_.framesLeft == 0) {
    input_.TouchEnd(kCameraFinger);
    return;
  }
  drag_.position.x += drag_.stepPixels;
  input_.TouchMove(kCameraFinger, drag_.position);
}

void BotDriver::AfterFrame() {
  if (!character_) return;
  WatchAnimator();
  WatchVault();
  WatchLanding();
}

void BotDriver::WatchAnimator() {
  if (!animator_) return;
  const engine::AnimatorStateInfo state = animator_->GetCurrentStateInfo(0);
  // Reports only a change of name, so re-entering the same state is not seen, nor is a state that
  // comes and goes within one frame.
  if (!state.valid() || state.name() == lastState_) return;
  lastState_ = std::string(state.name());
  Happen("animator state", {{"state", lastState_}, {"tag", std::string(state.tag())}},
         fmt::format("bot: animator enters '{}', t={:.2f}s", lastState_, context_.clock().time()));
}

void BotDriver::WatchVault() {
  const bool vaulting = buttons_ && buttons_->jumpObstacle;
  if (vaulting && !wasVaulting_) {
    const engine::Vec3 position = character_->transform().position();
    const std::string obstacle = NearestObstacle(position);
    Happen("vault", {{"obstacle", obstacle}, {"position", PositionJson(position)}},
           fmt::format("bot: vaults '{}' from {}, t={:.2f}s", obstacle, Text(position),
                       context_.clock().time()));
  }
  // Remembered each frame, so a vault lasting many frames is reported on its first one only.
  wasVaulting_ = vaulting;
}

void BotDriver::WatchLanding() {
  if (!mover_) return;
  if (!mover_->isGrounded()) {
    ++airborneFrames_;
    return;
  }
  // Two frames off the ground, as over a small step, are not reported; three or more are. The
  // count is cleared on the ground in both cases, so short hops do not add up.
  if (airborneFrames_ >= kAirborneFrames) {
    const engine::Vec3 position = character_->transform().position();
    Happen("landing", {{"position", PositionJson(position)}, {"airborneFrames", airborneFrames_}},
           fmt::format("bot: lands at {}, t={:.2f}s", Text(position), context_.clock().time()));
  }
  airborneFrames_ = 0;
}

// Measures between origins in all three axes. The first one found wins a tie, and the name is
// empty when the world has no obstacle.
std::string BotDriver::NearestObstacle(engine::Vec3 position) const {
  std::string name;
  float best = std::numeric_limits<float>::max();
  for (const obstaculo* o : context_.world().FindComponents<obstaculo>()) {
    const float distance = glm::length(o->transform().position() - position);
    if (distance < best) {
      best = distance;
      name = o->object().name();
    }
  }
  return name;
}

void BotDriver::Happen(const std::string& kind, nlohmann::json fields, const std::string& line) {
  // The line is passed as an argument, not as the format, so braces in an object's name are
  // printed as they are.
  engine::log::Info("{}", line);
  context_.journal().Record(kind, std::move(fields));
}

}  // namespace cumbre::app
