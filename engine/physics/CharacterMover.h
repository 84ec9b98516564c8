#pragma once
// The character-movement component: moves a capsule (the CapsuleCollider of its object) by
// collide-and-slide on swept capsule tests, not by forces.
//
// Each physics step it applies the displacement given to Move since the last step (a
// displacement per physics tick, not a speed), climbs steps up to `stepOffset`, walks slopes up
// to `slopeLimit` degrees and slides along anything steeper, falls under gravity, jumps, crouches
// when there is room, and rides what it stands on: a moving kinematic body carries it, turning
// included. A Rigidbody on the same object is driven by the mover: it stays kinematic for the
// physics world (so it pushes dynamic bodies), its velocity is the mover's, setting it kinematic
// suspends the mover, and writing its pose teleports the character.
//
// Jumping: a jump starts when the jump input is held (or Jump was called) while grounded, with
// the speed that rises `jumpBaseHeight` under gravity; holding the input for up to
// `extraJumpTime` seconds after take-off adds `extraJumpPower` units per second of rise speed
// each second. The rise speed never exceeds `maxRiseSpeed`. Holding the input does not jump
// again until it has been released.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {

class CapsuleCollider;
class Collider;
class Object;
class Rigidbody;

class CharacterMover : public Component {
 public:
  // After the rigid body and the capsule it moves.
  static constexpr int kExecutionOrder = -50;

  float stepOffset = 0.3f;
  float slopeLimit = 45;     // degrees
  float skinWidth = 0.02f;   // gap kept between the capsule and what it touches
  float jumpBaseHeight = 1;  // units
  float extraJumpTime = 0.25f;
  float extraJumpPower = 10;
  float maxRiseSpeed = 20;
  float maxFallSpeed = 50;
  float crouchHeight = 1;    // capsule height while crouching
  float angularSpeed = 540;  // degrees per second for TurnTowards
  bool useGravity = true;
  // Held inputs: the jump button, and the crouch switch.
  bool jump = false;
  bool crouch = false;

  // Adds a displacement to apply in the next physics step.
  void Move(Vec3 displacement);
  // Presses jump for the next physics step.
  void Jump();
  // Turns the object about the vertical axis towards `direction` by at most
  // `degreesPerSecond` × the frame time; the direction's vertical part is ignored.
  void RotateTowards(Vec3 direction, float degreesPerSecond);
  void TurnTowards(Vec3 direction) { RotateTowards(direction, angularSpeed); }

  bool isGrounded() const { return grounded_; }
  // What the character stands on (the ground detector), or nullptr.
  Object* groundObject() const;
  Collider* groundCollider() const { return ground_.get(); }
  Vec3 groundNormal() const { return groundNormal_; }
  bool isCrouching() const { return crouched_; }
  bool isJumping() const { return jumping_; }
  // The movement of the last step per second; the vertical speed is also the fall state.
  Vec3 velocity() const { return velocity_; }
  // Sets the vertical speed (the horizontal movement is Move's).
  void SetVelocity(Vec3 v) { verticalSpeed_ = v.y; }
  void AddVerticalSpeed(float dv) { verticalSpeed_ += dv; }
  CapsuleCollider* capsule() const;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  // One physics step; run by the physics world.
  void Step(float dt);

  static void Describe(TypeBuilder<CharacterMover>& t) {
    t.Field("stepOffset", &CharacterMover::stepOffset)
        .Field("slopeLimit", &CharacterMover::slopeLimit)
        .Field("skinWidth", &CharacterMover::skinWidth)
        .Field("jumpBaseHeight", &CharacterMover::jumpBaseHeight)
        .Field("extraJumpTime", &CharacterMover::extraJumpTime)
        .Field("extraJumpPower", &CharacterMover::extraJumpPower)
        .Field("maxRiseSpeed", &CharacterMover::maxRiseSpeed)
        .Field("maxFallSpeed", &CharacterMover::maxFallSpeed)
        .Field("crouchHeight", &CharacterMover::crouchHeight)
        .Field("angularSpeed", &CharacterMover::angularSpeed)
        .Field("useGravity", &CharacterMover::useGravity);
    t.Method("Jump", &CharacterMover::Jump).Method("Move", &CharacterMover::Move);
    t.Method("TurnTowards", &CharacterMover::TurnTowards);
  }

 private:
  struct Motion;
  bool Suspended() const;
  bool Walkable(Vec3 normal) const;
  bool OnStepEdge(const Motion& m, Vec3 contact) const;
  void Slide(Motion& m, Vec3 move);
  void Land(Collider* collider, Vec3 normal);
  void UpdateCrouch(const Motion& m);
  void RideGround(Motion& m);
  void UpdateVerticalSpeed(float dt);
  void MoveHorizontally(Motion& m, Vec3 horizontal);
  void MoveVertically(Motion& m, float dy);
  void Probe(Motion& m);
  void RememberGround();

  Vec3 pending_{0};
  bool jumpPressed_ = false;
  bool jumpLatched_ = false;
  bool jumping_ = false;
  float jumpTime_ = 0;
  float launchSpeed_ = 0;
  float verticalSpeed_ = 0;
  bool grounded_ = false;
  bool crouched_ = false;
  bool capsuleReady_ = false;
  float standingHeight_ = 2;
  Vec3 standingCenter_{0};
  Ref<Collider> ground_;
  Vec3 groundNormal_{0, 1, 0};
  Vec3 groundLocalPoint_{0};
  Vec3 groundWorldPoint_{0};
  Quat groundRotation_{1, 0, 0, 0};
  Vec3 velocity_{0};
};

}  // namespace engine
