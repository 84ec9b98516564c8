/*
 * Computes one displacement per physics step and passes it to the character mover. PhysicsTick
 * reads the input once, then Walk fills movimiento, Run may overwrite it, and SetCrouch rebuilds
 * the walking speeds from the bases saved in OnCreate, for the next step to use. That order
 * matters, because Walk scales the speeds in place. A knock-back routine shares MoveCharacter and,
 * through isThrowingAway, suspends the normal move, while Tick uses the last movimiento to decide
 * whether to turn the character.
 */
#include "player/motor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/playerHealth.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"

namespace cumbre {

namespace {

// Below these a vector counts as zero.
constexpr float kMinTurnMove2 = 1e-10f;

// Bounds the value from below first, so odd template speeds (low above high) do not break it.
float ClampLowFirst(float value, float low, float high) {
  // With low 6 and high 4, a value of 5 gives 6 and a value of 7 gives 4, whereas std::clamp has
  // undefined behaviour for reversed bounds.
  if (value < low) return low;
  return value > high ? high : value;
}

}  // namespace

// What the touch controls and the camera ask of this step.
struct motor::Input {
  engine::Vec2 stick{0, 0};
  bool run = false;
  bool crouch = false;
  bool jump = false;
  std::optional<engine::Quat> camera;
};

void motor::OnCreate() {
  isGrounded = true;
  velForward = velocidadAdelante;
  velBack = velocidadAtras;
  velSide = velocidadLados;
  velRun = velocidadCorrer;
  pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  modifierAirControl = 1;
}

void motor::OnStart() {
  ManageGame* game = Game();
  control = engine::Ref<controlador>(
      game && game->jugador ? game->jugador->GetComponent<controlador>() : nullptr);
  if (IsRemoteCopy()) RemovePhysicalMovement();
}

bool motor::IsRemoteCopy() const {
  return SaveLoad::multijugador.get() && pv && !pv->isMine();
}

void motor::RemovePhysicalMovement() {
  // Switched off at once so that no physics step of this frame moves the copy; the destruction
  // itself waits for the end of the frame.
  auto remove = [this](engine::Component* c) {
    if (!c) return;
    c->SetEnabled(false);
    world().Destroy(c);
  };
  remove(Body());
  // Both references may name the same mover, which is then removed once, by the next line.
  if (characterMovement != baseCharacterController) remove(characterMovement.get());
  remove(baseCharacterController.get());
  if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->isTrigger = true;
}

void motor::Tick() {
  if (glm::dot(movimiento, movimiento) < kMinTurnMove2) return;
  ManageGame* game = Game();
  if (!baseCharacterController || !game || !game->MainCamara) return;
  baseCharacterController->TurnTowards(game->MainCamara->forward());
}

void motor::PhysicsTick() {
  if (IsRemoteCopy()) return;
  const Input input = ReadInput();
  KeepYawOnly();
  Walk(input);
  Run(input);
  SetCrouch(input);
  if (baseCharacterController && baseCharacterController->isGrounded() && !noGravedad) {
    baseCharacterController->jump = input.jump;
  }
  if (characterMovement) characterMovement->useGravity = !noGravedad;
  // From here on a displacement: 4 units per second with a step of 0.02 s becomes 0.08 units.
  movimiento *= clock().deltaTime();
  // IThrowAway moves the character meanwhile; a second move here would add to the push. isGrounded
  // keeps its last value until the knock-back ends.
  if (isThrowingAway) return;
  MoveCharacter(movimiento);
  isGrounded = baseCharacterController && baseCharacterController->isGrounded();
}

motor::Input motor::ReadInput() const {
  Input input;
  ManageGame* game = Game();
  if (!game) return input;
  if (game->joystick) input.stick = game->joystick->position;
  if (game->inputMobile) {
    input.run = game->inputMobile->run;
    input.crouch = game->inputMobile->crouch;
    input.jump = game->inputMobile->jump;
  }
  if (game->MainCamara) input.camera = game->MainCamara->rotation();
  return input;
}

bool motor::Haciendo() const {
  return control && control->haciendo;
}

bool motor::Cargando() const {
  return control && control->cargando;
}

bool motor::Dead() const {
  ManageGame* game = Game();
  return game && game->ph && game->ph->muerto;
}

bool motor::BodyGrounded() const {
  return characterMovement && characterMovement->isGrounded();
}

float motor::LocomotionMode() const {
  if (!control || !control->anim) return 0;
  return control->anim->GetFloat(control->parametro);
}

// Grounded, or with gravity off, the factor is 1. In the air, impulsoAire 0.5 and
// modifierAirControl 0.8 give 0.4; a missing characterMovement counts as airborne.
float motor::AirFactor() const {
  return !BodyGrounded() && !noGravedad ? impulsoAire * modifierAirControl : 1;
}

engine::Rigidbody* motor::Body() const {
  return characterMovement ? characterMovement->GetComponent<engine::Rigidbody>() : nullptr;
}

void motor::KeepYawOnly() {
  engine::Transform& t = transform();
  const engine::Quat yawOnly = engine::AngleAxis(t.eulerAngles().y, engine::kUp);
  // A quaternion and its negative are the same rotation, hence the absolute value. The tolerance
  // lets about 0.16 degrees of tilt stand, so an upright character's rotation is not rewritten
  // each step.
  if (std::abs(glm::dot(yawOnly, t.rotation())) < 1 - 1e-6f) t.SetRotation(yawOnly);
}

void motor::Walk(const Input& input) {
  movimiento = engine::Vec3(0);
  // Without a main camera there is no view to walk along.
  if (Haciendo() || !input.camera) return;
  engine::Vec3 direction = *input.camera * engine::Vec3(input.stick.x, 0, input.stick.y);
  direction.y = 0;
  direction = engine::NormalizedOrZero(direction);
  const float ax = std::abs(input.stick.x);
  const float ay = std::abs(input.stick.y);
  // The larger stick axis picks the speed and the strength, while the direction keeps both: a
  // stick at (0.3, 0.8) moves diagonally at 0.8 of velocidadAdelante. Equal axes take the sideways
  // speed.
  if (ay > ax) {
    // The reference changes the member itself, so Run sees the scaled forward speed as its lower
    // bound. SetCrouch resets it later in the step; without that the air factor would compound.
    float& speed = input.stick.y > 0 ? velocidadAdelante : velocidadAtras;
    speed *= AirFactor();
    movimiento = direction * speed * ay;
    return;
  }
  velocidadLados *= AirFactor();
  movimiento = direction * velocidadLados * ax;
}

void motor::Run(const Input& input) {
  velocidadCorrer = forceToWalk || Cargando() ? velForward : velRun;
  if (!input.run || Haciendo() || Cargando() || input.crouch) {
    velocidadCorrer = 0;
    // Losing a condition also empties the ramp, so the next run builds up from 0.
    suavizar = 0;
    return;
  }
  const float dt = clock().deltaTime();
  if (LocomotionMode() > kRunParameter) velocidadCorrer += kRunGain * dt;
  velocidadCorrer = ClampLowFirst(velocidadCorrer, velocidadAdelante, velRun);
  suavizar = engine::SmoothDamp(suavizar, 1, velocity1, kRunRampTime, dt);
  if (!BodyGrounded()) velocidadCorrer *= impulsoAireRun * modifierAirControl;
  // Replaces the walk and ignores the stick: holding run moves the character along its own
  // heading, level because KeepYawOnly went first.
  movimiento = transform().forward() * (suavizar * velocidadCorrer);
}

void motor::SetCrouch(const Input& input) {
  // Run cancels crouching here, and crouch cancels running in Run, so holding both gives plain
  // upright walking.
  const bool crouched = !input.run && input.crouch;
  const float divisor = crouched ? kCrouchDivisor : 1;
  velocidadAdelante = velForward / divisor;
  velocidadAtras = velBack / divisor;
  velocidadLados = velSide / divisor;
  if (baseCharacterController) baseCharacterController->crouch = crouched;
}

void motor::MoveCharacter(engine::Vec3 move) {
  engine::Rigidbody* rb = Body();
  if (noGravedad) {
    if (rb) {
      rb->SetVelocity(engine::Vec3(0));
      rb->SetAngularVelocity(engine::Vec3(0));
      rb->isKinematic = true;
    }
    // The zero move also holds a knock-back in place, though its curve goes on playing.
    move = engine::Vec3(0);
  } else if (rb) {
    rb->isKinematic = false;
  }
  if (baseCharacterController) baseCharacterController->Move(move);
}

void motor::ThrowAway(const ThrowAwayRequest& request) {
  if (Haciendo() || Cargando()) return;
  if (request.direction == engine::Vec3(0) || Dead()) return;
  isThrowingAway = false;
  RestartRoutine("IThrowAway", IThrowAway(request));
}

engine::Routine motor::IThrowAway(ThrowAwayRequest request) {
  // The reference stays valid across the waits because request is a by-value parameter, which
  // lives in the coroutine frame.
  const engine::AnimationCurve& curve = request.useOwnCurve ? request.curve : throwCurve;
  const float duration = request.useOwnCurve ? request.duration : timeEvaluateCurve;
  const float multiplier = request.useOwnCurve ? request.multiplier : modifierCurve;
  isThrowingAway = true;
  const float start = curve.FirstTime();
  const float end = curve.LastTime();
  float elapsed = 0;
  float t = 0;
  // Ends at the curve's end, or once something else (the controller's reset) cleared the flag.
  while (t < 1 && isThrowingAway) {
    const float dt = clock().deltaTime();
    elapsed += dt;
    // A duration of zero or less plays the curve's end value once.
    t = duration > 0 ? elapsed / duration : 1;
    // The fraction maps onto the curve's own time span: keys from 0 to 2 at t 0.25 are read at
    // 0.5. The clamp covers a last step that overshoots the duration.
    const float strength =
        curve.Evaluate(start + std::clamp(t, 0.0f, 1.0f) * (end - start)) * multiplier;
    // direction is not normalised, so a longer one pushes harder.
    MoveCharacter(request.direction * strength * dt);
    co_await engine::WaitFrame{};
  }
  isThrowingAway = false;
}

void motor::Describe(engine::TypeBuilder<motor>& t) {
  t.Field("baseCharacterController", &motor::baseCharacterController)
      .Field("characterMovement", &motor::characterMovement)
      .Field("velocidadAdelante", &motor::velocidadAdelante)
      .Field("velocidadAtras", &motor::velocidadAtras)
      .Field("velocidadLados", &motor::velocidadLados)
      .Field("velocidadCorrer", &motor::velocidadCorrer)
      .Field("impulsoAire", &motor::impulsoAire)
      .Field("impulsoAireRun", &motor::impulsoAireRun)
      .Field("noGravedad", &motor::noGravedad)
      .Field("forceToWalk", &motor::forceToWalk)
      .Field("dureza", &motor::dureza)
      .Field("throwCurve", &motor::throwCurve)
      .Field("timeEvaluateCurve", &motor::timeEvaluateCurve)
      .Field("modifierCurve", &motor::modifierCurve);
}

}  // namespace cumbre
