/*
 * Moves the local character towards a target transform with one of three frame-by-frame routines:
 * a walk, an open-ended follow and a glide. Parametros must come first, since it stores the
 * target, speeds and heading that the routines read. Each Ajustar call then takes the controller
 * afresh, sets the flags, marks the character as busy through BeginAction and starts its routine.
 * From there listo and seguir are the link to the caller: the routine raises listo, and clearing
 * seguir ends a follow or a glide. Moves and turns go through shared helpers that choose between
 * the physics components and the transform.
 */
#include "player/Posicionar.h"

#include <algorithm>

#include "camera/cam.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/PlayerReplication.h"
#include "player/controlador.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "player/step.h"

namespace cumbre {

namespace {

// Shared by the three routines on purpose: RestartRoutine replaces what runs under this name, so
// separate names would let two alignments move the character together.
constexpr const char* kRoutine = "IPosicionar";
// The walk's footsteps: one every kStepEvery seconds while more than kStepDistance remains.
constexpr float kStepEvery = 0.6f;
constexpr float kStepDistance = 0.2f;
constexpr float kStepStrength = 0.7f;
const engine::Vec3 kYawOnly{0, 1, 0};

// Ignores height: (0, 5, 0) and (3, 0, 4) are 5 apart here.
float HorizontalDistance(engine::Vec3 a, engine::Vec3 b) {
  return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

void Posicionar::OnStart() {
  TakeController();
  engine::Camera* main = engine::Camera::Main();
  camara = engine::Ref<cumbre::cam>(main ? main->GetComponent<cumbre::cam>() : nullptr);
}

// Overwrites control even when nothing is found, so a controller from an earlier player object is
// not kept. The Ajustar methods return before touching any flag when this fails.
bool Posicionar::TakeController() {
  ManageGame* game = Game();
  engine::Object* player = game ? game->jugador.get() : nullptr;
  control = engine::Ref<controlador>(player ? player->GetComponent<controlador>() : nullptr);
  return static_cast<bool>(control);
}

// Only stores values and starts nothing. The routines read these fields every frame, so a call
// during an alignment redirects the running one.
void Posicionar::Parametros(engine::Transform* Target, float SpeedPos, engine::Vec2 Angle,
                            float SpeedAngle) {
  target = engine::Ref<engine::Transform>(Target);
  speedPos = SpeedPos;
  angle = Angle;
  speedAngle = SpeedAngle;
}

engine::Animator* Posicionar::Anim() const {
  return control ? control->anim.get() : nullptr;
}

void Posicionar::ForceToStand() const {
  if (engine::Animator* anim = Anim()) anim->SetBool("forceToStand", true);
}

// Passing false leaves the stick as it is; it does not unlock it.
void Posicionar::LockJoystick(bool lock) const {
  ManageGame* game = Game();
  if (lock && game && game->joystick) game->joystick->Lock();
}

// Needs a valid control, so it is called only after TakeController succeeds. Nothing in this class
// clears haciendo again: whoever started the action has to, and until then ManageLocation refuses
// to save or load.
void Posicionar::BeginAction(bool lock) {
  LockJoystick(lock);
  ForceToStand();
  control->haciendo = true;
}

engine::Vec3 Posicionar::CharacterPosition() const {
  return control->transform().position();
}

// Through the character mover while it walks the character, so the move is part of its own
// movement (collisions, the ground it rides); else, as while a kinematic body holds the mover
// still, the transform.
void Posicionar::MoveCharacter(engine::Vec3 displacement) const {
  auto* mover = control->GetComponent<engine::CharacterMover>();
  auto* body = control->GetComponent<engine::Rigidbody>();
  const bool held = body && body->isActiveAndEnabled() && body->isKinematic;
  if (mover && mover->isActiveAndEnabled() && !held) {
    mover->Move(displacement);
    return;
  }
  control->transform().SetPosition(control->transform().position() + displacement);
}

// Sets an absolute rotation, unlike TurnCharacter. An active rigid body receives it in place of
// the transform.
void Posicionar::SetCharacterEuler(engine::Vec3 degrees) const {
  const engine::Quat rotation = engine::FromEuler(degrees);
  auto* body = control->GetComponent<engine::Rigidbody>();
  if (body && body->isActiveAndEnabled()) {
    body->SetRotation(rotation);
    return;
  }
  control->transform().SetRotation(rotation);
}

void Posicionar::TurnCharacter(float yawDegrees) const {
  // Multiplying on the right turns about the character's own up axis, and being relative it keeps
  // any turn made by other code.
  const engine::Quat rotation =
      control->transform().rotation() * engine::FromEuler({0, yawDegrees, 0});
  auto* body = control->GetComponent<engine::Rigidbody>();
  if (body && body->isActiveAndEnabled()) {
    body->SetRotation(rotation);
    return;
  }
  control->transform().SetRotation(rotation);
}

// Expects a direction in the character's own space: (0, 0, 1), a target straight ahead, gives
// vertical 1 and horizontal 0.
void Posicionar::AnimateWalk(engine::Vec3 localDirection) const {
  engine::Animator* anim = Anim();
  if (!anim) return;
  anim->SetFloat(control->parametro, 1, kLocomotionDamp, clock().deltaTime());
  anim->SetFloat("vertical", localDirection.z);
  anim->SetFloat("horizontal", localDirection.x);
}

void Posicionar::AjustarPosicion(bool lockJoyStick) {
  if (!TakeController()) return;
  // Must be lowered before the routine starts, because the walk loops only while listo is false.
  // Raising it from outside therefore ends the walk.
  listo = false;
  BeginAction(lockJoyStick);
  RestartRoutine(kRoutine, IAjustarPosicion());
}

void Posicionar::AjustarSeguirCamino(bool lockJoystick) {
  if (!TakeController()) return;
  // A follow has no arrival, so listo is up from the start and a caller waiting on it is not held.
  listo = true;
  mirar = false;
  BeginAction(lockJoystick);
  RestartRoutine(kRoutine, IAjustarSeguirCamino());
}

void Posicionar::AjustarSeguir(bool lockJoystick, bool conRotacion, bool multiplayer,
                               bool useVectorY_, const std::string& parametros,
                               float fuerzaAnimMultiplayer) {
  if (!TakeController()) return;
  listo = true;
  mirar = false;
  // Assigned in both cases, so a horizontal glide also turns the gravity switch back on for normal
  // falling if an earlier one had set noGravedad.
  if (control->motor) control->motor->noGravedad = useVectorY_;
  useVectorY = useVectorY_;
  BeginAction(lockJoystick);
  control->restaurarRotacion = true;
  RestartRoutine(kRoutine, IAjustarSeguir(conRotacion));
  // The local glide is already running here; only the replication is skipped. What is sent is the
  // target's position at this moment, not the transform.
  if (!multiplayer || parametros.empty() || !target) return;
  ManageGame* game = Game();
  if (game && game->dataMultiplayerMine) {
    game->dataMultiplayerMine->AjustarSeguir(target->position(), angle, fuerzaAnimMultiplayer,
                                             parametros);
  }
}

engine::Routine Posicionar::IAjustarPosicion() {
  float t = 0;
  const float giveUp = clock().time() + kWalkGiveUp;
  control->restaurarRotacion = true;
  control->forzarCaminar = true;
  // Where the walk has put the character: a move reaches the body only at the next physics
  // step, which not every frame has, so until then the move is still to come; after it, where
  // the character really stands (a wall may have stopped it).
  engine::Vec3 here = CharacterPosition();
  uint64_t movedAt = clock().physicsStepCount();
  float nextStep = clock().time();
  bool stepArmed = false;
  while (!listo) {
    if (!control || !target) break;
    // Example: a move from 0 to 0.1 is still pending and the character reads 0. Without a physics
    // step in between, here stays 0.1 and the next move covers only what lies beyond it; rereading
    // 0 would ask for the first 0.1 twice.
    if (clock().physicsStepCount() != movedAt) here = CharacterPosition();
    const engine::Vec3 goal = target->position();
    const engine::Vec3 local =
        engine::NormalizedOrZero(control->transform().InverseTransformDirection(goal - here));
    const engine::Vec3 next = Metodos::MoveXZ(here, goal, speedPos, t, false);
    MoveCharacter(next - here);
    movedAt = clock().physicsStepCount();
    here = next;
    // Measured from where the character stands, not from here, so a move that is still pending
    // does not count as arrival.
    const float distance = HorizontalDistance(CharacterPosition(), goal);
    // The timer only arms a footstep; it sounds when the distance also allows it. The first is
    // armed on the first frame, and a late frame arms one step, not several.
    if (clock().time() >= nextStep) {
      stepArmed = true;
      nextStep = clock().time() + kStepEvery;
    }
    if (stepArmed && distance > kStepDistance && control->pasos) {
      control->pasos->ForceStep(kStepStrength);
      stepArmed = false;
    }
    if (distance >= kWalkSlow) {
      AnimateWalk(local);
    } else {
      // Between 0.2 and 0.02 the character still moves, but walking is no longer forced.
      control->forzarCaminar = false;
    }
    if (distance < kWalkArrived || clock().time() >= giveUp) break;
    co_await engine::WaitFrame{};
  }
  if (control) control->forzarCaminar = false;
  // Raised on arrival, on timeout and on a lost controller or target alike, so it says that the
  // walk is over, not that the spot was reached.
  listo = true;
}

engine::Routine Posicionar::IAjustarSeguirCamino() {
  float t = 0;
  seguir = true;
  engine::Vec3 here = CharacterPosition();
  while (seguir) {
    // A missing controller or target only pauses the follow; the loop goes on until seguir is
    // cleared.
    if (control && target) {
      const engine::Vec3 next = Metodos::MoveXZ(here, target->position(), speedPos, t, false);
      MoveCharacter(next - here);
      here = next;
      engine::Vec3 euler = control->transform().eulerAngles();
      // From the nearer equivalent of the current yaw, so the turn takes the short way.
      euler.y = Metodos::FixAngle(euler.y, angle.y);
      SetCharacterEuler(Metodos::Rotar(kYawOnly, euler, {angle.x, angle.y, 0}, speedAngle, t));
    }
    co_await engine::WaitFrame{};
  }
}

engine::Routine Posicionar::IAjustarSeguir(bool conRotacion) {
  float t = 0;
  seguir = true;
  listo = false;
  engine::Vec3 glidePosition = CharacterPosition();
  engine::Vec3 glideAngles = control->transform().eulerAngles();
  // With a yaw of 350 and a goal of 10, the nearer equivalent is -10, so the glide turns 20
  // degrees and not 340 the other way.
  glideAngles.y = Metodos::FixAngle(glideAngles.y, angle.y);
  engine::Vec3 lastPosition = glidePosition;
  engine::Vec3 lastAngles = glideAngles;
  const float giveUp = clock().time() + kGlideGiveUp;
  while (seguir) {
    if (control && target) {
      const engine::Vec3 goal = target->position();
      if (useVectorY) ForceToStand();
      // Taken before this frame's step and along the glide's own path. If the path is 0.3 away and
      // this step brings it to 0.08, listo rises on the next frame.
      const float remaining =
          useVectorY ? glm::length(goal - glidePosition) : HorizontalDistance(glidePosition, goal);
      glidePosition = Metodos::MoveXZ(glidePosition, goal, speedPos, t, useVectorY);
      // Passes on just the difference between two path points: from 1.0 to 1.2 the character is
      // moved by 0.2 from wherever it stands.
      MoveCharacter(glidePosition - lastPosition);
      lastPosition = glidePosition;
      if (conRotacion) {
        glideAngles = Metodos::Rotar(kYawOnly, glideAngles, {angle.x, angle.y, 0}, speedAngle, t);
        TurnCharacter(glideAngles.y - lastAngles.y);
        lastAngles = glideAngles;
      }
      if (remaining < kGlideArrived) listo = true;
    }
    // Outside the check above, so a waiting caller is released after the time limit even if the
    // target is gone. The glide itself still runs until seguir is cleared.
    if (clock().time() >= giveUp) listo = true;
    co_await engine::WaitFrame{};
  }
}

void Posicionar::Describe(engine::TypeBuilder<Posicionar>& t) {
  t.Field("listo", &Posicionar::listo)
      .Field("mirar", &Posicionar::mirar)
      .Field("seguir", &Posicionar::seguir)
      .Field("useVectorY", &Posicionar::useVectorY);
  t.Method("AjustarPosicion", &Posicionar::AjustarPosicion)
      .Method("AjustarSeguirCamino", &Posicionar::AjustarSeguirCamino);
}

}  // namespace cumbre
