#pragma once
// A bot that plays the local character of a map scene through the same input path as a
// player's fingers: it feeds the client's scripted input before each frame (a finger on the
// stick, taps and holds on the action buttons, drags on the camera's half of the screen), and
// after each frame it reports what happened to the character (waypoints reached, animator
// states entered, vaults, landings) to the log and the client's journal.
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "app/BotRoute.h"
#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "player/Boton.h"

namespace engine {
class Animator;
class CharacterMover;
class ScriptedInput;
}  // namespace engine

namespace cumbre {
class Resistir;
struct Boton;
class ManageTurret;
class climb;
class controlador;
class inputMobile;
class myJoystick;
}  // namespace cumbre

namespace cumbre::app {

class BotDriver {
 public:
  // Finger ids the bot uses.
  static constexpr int kStickFinger = 0;
  static constexpr int kHoldFinger = 1;
  static constexpr int kTapFinger = 2;
  static constexpr int kCameraFinger = 3;
  static constexpr int kSteerFinger = 4;
  static constexpr int kAimFinger = 5;
  // A waypoint not reached in this many seconds is given up, with a warning.
  static constexpr float kGiveUpSeconds = 25;
  // The longest the bot waits for the character to stand still before a vault.
  static constexpr float kIdleWaitSeconds = 2;
  // The longest it waits, stopped at an object, for the pick-up button to show.
  static constexpr float kPickUpWaitSeconds = 2;
  // At a ledge: how long a jump may take to end hanging before the bot jumps again, how many
  // jumps it tries, and how long it hangs before letting go.
  static constexpr float kLedgeJumpSeconds = 1.5f;
  static constexpr int kLedgeJumps = 3;
  static constexpr float kHangSeconds = 0.8f;
  // The farthest on the ground plane that an object to claim is from the bot when the pick-up
  // button that shows can be for it: inside what the character's interaction box reaches (1.6 m
  // ahead), so a button shown for a neighbour (the turret beside the upgrade station) is not
  // taken for the object's.
  static constexpr float kPickUpReach = 1.5f;
  // The widest angle between the character's heading and the object it claims at which the
  // pick-up button it shows is taken to be that object's.
  static constexpr float kPickUpFacingDegrees = 30;
  // The longest it waits on a platform for the ride; a ride carries the character at least
  // kRideDistance from where it stood (up an elevator, round the train's loop), and is over once
  // the character has held still for kRideRestSeconds.
  static constexpr float kRideWaitSeconds = 40;
  static constexpr float kRideDistance = 1;
  static constexpr float kRideRestSeconds = 0.5f;
  // The longest it stands at an endurance point for the point to be claimed.
  static constexpr float kEndureWaitSeconds = 40;
  // While dead, the bot taps the revive button this often once it shows.
  static constexpr float kReviveTapSeconds = 1;
  // At a turret: the longest it waits to sit or to stand again, the longest it aims and fires,
  // the hits it fires for, and the aim error within which it holds the fire button.
  static constexpr float kTurretSeatSeconds = 2;
  static constexpr float kTurretFireSeconds = 12;
  static constexpr int kTurretHits = 5;
  static constexpr float kTurretAimDegrees = 4;

  // `input` is the client's input source, which the bot feeds.
  BotDriver(engine::Context& context, engine::ScriptedInput& input, BotRoute& route);

  // Feeds the input of the coming frame.
  void BeforeFrame();
  // Reports what the frame did.
  void AfterFrame();

  bool finished() const { return finished_; }
  int reached() const { return reached_; }

 private:
  enum class VaultStage { None, Stopping, RunHeld };
  enum class LedgeStage { None, Jumping, Hanging, Standing };
  struct CameraDrag {
    int framesLeft = 0;
    float stepPixels = 0;
    engine::Vec2 position{0, 0};
  };
  enum class TurretStage { None, Seating, Aiming, Leaving };
  // At a turret: the stage and since when, what it aims at, the hits its shots made (counted by
  // the hub's listener, which may outlive the bot), the aim finger and the fire button.
  struct TurretRun {
    TurretStage stage = TurretStage::None;
    engine::Ref<ManageTurret> turret;
    engine::Ref<engine::Transform> target;
    float since = 0;
    std::shared_ptr<int> hits = std::make_shared<int>(0);
    engine::ListenerId listener = 0;
    bool aimDown = false;
    engine::Vec2 aimAt{0, 0};
    bool fireHeld = false;
  };

  bool FindCharacter();
  // Whether the character is dead or getting up; the first frame of it drops what the bot was
  // doing, the first frame after it restarts the current waypoint's clock.
  bool WatchDeath();
  void Revive();
  std::optional<engine::Vec2> RevivePoint() const;
  const BotWaypoint* Current() const;
  void Arrive(const BotWaypoint& waypoint);
  void StartVault();
  void PrepareVault();
  bool InReach(const BotWaypoint& waypoint) const;
  bool Faces(engine::Vec3 point) const;
  void StartPickUp(const BotWaypoint& waypoint);
  void PickUp();
  void Hold(int item);
  void StartLedge(const BotWaypoint& waypoint);
  void Ledge();
  void JumpAtLedge();
  void HangOnLedge();
  // A point `ahead` units from the character towards the ledge (negative: away from it).
  engine::Vec3 TowardsLedge(float ahead) const;
  void StartRide();
  void Tap(const BotWaypoint& waypoint);
  void Ride();
  void StartEndure(const BotWaypoint& waypoint);
  void Endure();
  void StartTurret(const BotWaypoint& waypoint);
  void Turret();
  void SitAtTurret();
  void FireTurret();
  void StandFromTurret();
  void EndTurret(const std::string& what);
  // Yaw (x) and pitch (y, down positive) in degrees from the turret's aim to its target.
  std::optional<engine::Vec2> TurretAimError() const;
  void DragAim(engine::Vec2 error);
  void ReleaseAim();
  void HoldFire(bool held);
  void ListenForHits(bool on);
  bool Busy() const {
    return vault_ != VaultStage::None || !pickUpObject_.empty() || ledge_ != LedgeStage::None ||
           riding_ || endurance_ || turret_.stage != TurretStage::None;
  }
  void Finish();
  void Steer(engine::Vec3 target);
  void ReleaseStick();
  void SteerCamera(engine::Vec3 target);
  void ReleaseSteer();
  void ApplyMove(BotMove move);
  void SetRunHeld(bool held);
  void SetCrouched(bool crouched);
  void TapButton(const std::string& id, int pack = PackBoton::kOnFoot);
  void FeedTaps();
  const Boton* PackButton(const std::string& id, int pack) const;
  std::optional<engine::Vec2> ButtonPoint(const std::string& id,
                                          int pack = PackBoton::kOnFoot) const;
  bool ButtonShown(const std::string& id, int pack = PackBoton::kOnFoot) const;
  std::optional<engine::Vec2> StickPoint() const;
  engine::Vec2 StickVector(engine::Vec3 toTarget) const;
  void StartCameraDrag(float pixels);
  void FeedCameraDrag();
  void WatchAnimator();
  void WatchVault();
  void WatchLanding();
  std::string NearestObstacle(engine::Vec3 position) const;
  void Happen(const std::string& kind, nlohmann::json fields, const std::string& line);

  engine::Context& context_;
  engine::Ref<BotRoute> route_;
  engine::ScriptedInput& input_;
  engine::Ref<engine::Object> character_;
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::CharacterMover> mover_;
  engine::Ref<controlador> control_;
  engine::Ref<climb> climb_;
  engine::Ref<inputMobile> buttons_;
  engine::Ref<myJoystick> stick_;
  engine::Ref<engine::Transform> camera_;

  size_t index_ = 0;
  int reached_ = 0;
  float legStart_ = 0;
  bool finished_ = false;
  bool stickDown_ = false;
  bool runHeld_ = false;
  bool steerHeld_ = false;
  engine::Vec2 steerAt_{0, 0};
  bool crouched_ = false;
  std::string lastState_;
  bool wasVaulting_ = false;
  int airborneFrames_ = 0;
  CameraDrag drag_;
  // Buttons waiting to be tapped (id and pack), and the first frame the tap finger is free again.
  std::deque<std::pair<std::string, int>> taps_;
  uint64_t tapFreeFrame_ = 0;
  VaultStage vault_ = VaultStage::None;
  float vaultStart_ = 0;
  // The object the bot is stopped at to pick up, or empty.
  std::string pickUpObject_;
  float pickUpStart_ = 0;
  // The ledge the bot is at, what it does there, since when it is in this stage, and its jumps.
  LedgeStage ledge_ = LedgeStage::None;
  BotAction ledgeAction_ = BotAction::None;
  engine::Vec3 ledgeAt_{0, 0, 0};
  float ledgeStart_ = 0;
  int ledgeJumps_ = 0;
  // Stopped on a platform for a ride: since when, where it started, the farthest it has been
  // carried from there, and where and when it was last seen moving.
  bool riding_ = false;
  float rideStart_ = 0;
  engine::Vec3 rideFrom_{0, 0, 0};
  float rideFarthest_ = 0;
  engine::Vec3 rideLast_{0, 0, 0};
  float rideStill_ = 0;
  // The endurance point the bot stands at, and since when.
  engine::Ref<Resistir> endurance_;
  float endureStart_ = 0;
  TurretRun turret_;
  // Dead (or getting up), and the time of the next tap on the revive button.
  bool dead_ = false;
  float nextReviveTap_ = 0;
};

}  // namespace cumbre::app
