#pragma once
// Moves the local player's character. Each physics step it turns the stick, through the main
// camera's orientation, into a move at the character's walking, backward, sideways or running
// speed (scaled while airborne) and hands it to the character mover as a displacement per
// step; it also forwards crouch, jump and the gravity switch. Each frame it turns a moving
// character towards the camera's view. Knock-backs push the character along a curve and replace
// the normal move while they play.
//
// On a copy of another client's character the first tick removes the mover and the rigid body
// and turns the capsule into a trigger: replication moves the copy.
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/CharacterMover.h"

namespace engine {
class Rigidbody;
}

namespace cumbre {

class controlador;

// A knock-back: with `useOwnCurve` false the motor's own curve, duration and multiplier apply.
struct ThrowAwayRequest {
  engine::Vec3 direction{0, 0, 0};
  bool useOwnCurve = false;
  engine::AnimationCurve curve;
  float duration = 0;
  float multiplier = 1;
};

class motor : public engine::Component {
 public:
  // Crouched walking speeds are the base speeds over this.
  static constexpr float kCrouchDivisor = 1.7f;
  // Time for the run ramp to reach full speed, in seconds.
  static constexpr float kRunRampTime = 0.4f;
  // Above this locomotion value the run speed gains kRunGain per second.
  static constexpr float kRunParameter = 1.2f;
  static constexpr float kRunGain = 10;

  engine::Ref<engine::CharacterMover> baseCharacterController;
  engine::Ref<engine::CharacterMover> characterMovement;
  // Current speeds in units per second; reset to the base (or crouched) ones every step.
  float velocidadAdelante = 0;
  float velocidadAtras = 0;
  float velocidadLados = 0;
  float velocidadCorrer = 0;

 private:
  float velForward = 0;
  float velBack = 0;
  float velSide = 0;
  float velRun = 0;
  float suavizar = 0;
  float velocity1 = 0;
  engine::Ref<controlador> control;

 public:
  engine::Vec3 movimiento{0, 0, 0};
  float impulsoAire = 1;
  float impulsoAireRun = 0;
  bool noGravedad = false;
  bool forceToWalk = false;
  bool isThrowingAway = false;
  bool isGrounded = true;
  engine::Ref<engine::net::NetworkView> pv;
  float dureza = 1;
  engine::AnimationCurve throwCurve;
  float timeEvaluateCurve = 0;
  float modifierCurve = 1;
  float modifierAirControl = 1;

  // Starts a knock-back, replacing a running one. Refused (and a running one left alone) while
  // the controller is in a scripted action or carrying, for a zero direction, or while dead.
  void ThrowAway(const ThrowAwayRequest& request);

  void OnCreate() override;
  void OnStart() override;
  void Tick() override;
  void PhysicsTick() override;

  static void Describe(engine::TypeBuilder<motor>& t);

 private:
  struct Input;

  bool IsRemoteCopy() const;
  Input ReadInput() const;
  bool Haciendo() const;
  bool Cargando() const;
  bool Dead() const;
  bool BodyGrounded() const;
  float LocomotionMode() const;
  float AirFactor() const;
  engine::Rigidbody* Body() const;
  void RemovePhysicalMovement();
  void KeepYawOnly();
  void Walk(const Input& input);
  void Run(const Input& input);
  void SetCrouch(const Input& input);
  void MoveCharacter(engine::Vec3 move);

  engine::Routine IThrowAway(ThrowAwayRequest request);
};

}  // namespace cumbre
