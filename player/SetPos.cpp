/*
 * Turns a stored ParametrosPos record into queued position and yaw steps and plays them back in
 * the physics ticks. Enabling the component is what starts a glide: OnActivate prepares the
 * character and starts Execute, which fills valuePos and valueRot once per frame while PhysicsTick
 * empties them. isInit opens and closes that playback. When the queues are drained, Execute
 * measures the real distance, sets listo and disables the component, so the next
 * SetParameterAndStart can enable it again.
 */
#include "player/SetPos.h"

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "player/controlador.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "player/step.h"

namespace cumbre {

namespace {

constexpr const char* kGlideRoutine = "SetPos";
const engine::Vec3 kYawAxis{0, 1, 0};

}  // namespace

void SetPos::OnStart() {
  Control();
}

controlador* SetPos::Control() {
  if (!control) control = engine::Ref<controlador>(GetComponent<controlador>());
  return control.get();
}

void SetPos::SetParameterAndStart(const ParametrosPos& record) {
  // The record and its flag are stored before enabling, because OnActivate reads both and switches
  // the component off again without them.
  parametros = record;
  hasParametros = true;
  if (!enabled()) SetEnabled(true);
}

void SetPos::OnActivate() {
  isInit = false;
  controlador* c = Control();
  if (!hasParametros || !c) {
    SetEnabled(false);
    return;
  }
  if (!parametros.callByClone) BeginLocalAction(*c);
  if (c->anim) c->anim->SetBool(controlador::kForceToStand, true);
  // A glide that was stopped midway can leave steps behind; they belong to the old path and must
  // not be played into the new one.
  valuePos.clear();
  valueRot.clear();
  RestartRoutine(kGlideRoutine, Execute());
}

// The local player's side of a glide: the stick (when asked), the scripted-action flags, the
// gravity switch for a vertical glide, and footsteps while the feet are off the ground.
void SetPos::BeginLocalAction(controlador& c) const {
  ManageGame* game = Game();
  if (parametros.lockJoystick && game && game->joystick) game->joystick->Lock();
  c.haciendo = true;
  c.restaurarRotacion = true;
  if (parametros.useAxisY && c.motor) c.motor->noGravedad = true;
  if (c.pasos) c.pasos->forzarPasos = true;
}

void SetPos::OnDeactivate() {
  StopRoutine(kGlideRoutine);
}

// Closing isInit keeps leftover steps from being applied. listo is left alone, so arrived() can
// still be asked after the glide has ended.
void SetPos::EndExecute() {
  isInit = false;
  StopRoutine(kGlideRoutine);
  SetEnabled(false);
}

void SetPos::ForceStop() {
  EndExecute();
}

void SetPos::ForceStopClone() {
  if (controlador* c = Control()) {
    c->transmitirRot = true;
    c->transmitirPos = true;
    if (c->anim) c->anim->SetBool(controlador::kForceToStand, false);
  }
  StopRoutine(kGlideRoutine);
  EndExecute();
}

engine::Vec3 SetPos::Position() const {
  return transform().position();
}

// A copy is always moved by its transform, whatever typeMove says.
bool SetPos::MovesTransform() const {
  return parametros.typeMove == typeMove::transform || parametros.callByClone;
}

// A body the character mover drives walks the step, so walls stop it; a body held still
// (kinematic, or gravity switched off for the glide) is carried.
void SetPos::MoveBy(engine::Vec3 step) const {
  if (!parametros.useAxisY) step.y = 0;
  auto* body = GetComponent<engine::Rigidbody>();
  if (!MovesTransform() && body && body->isActiveAndEnabled()) {
    auto* mover = GetComponent<engine::CharacterMover>();
    const auto* m = control ? control->motor.get() : nullptr;
    const bool held = body->isKinematic || (m && m->noGravedad);
    if (mover && mover->isActiveAndEnabled() && !held) {
      mover->Move(step);
    } else {
      body->SetPosition(body->position() + step);
    }
    return;
  }
  transform().SetPosition(transform().position() + step);
}

void SetPos::TurnBy(float yawDegrees) const {
  // Relative to the current rotation and about the character's own up axis, so steps add up
  // whatever else turned it.
  const engine::Quat turned = transform().rotation() * engine::FromEuler({0, yawDegrees, 0});
  auto* body = GetComponent<engine::Rigidbody>();
  if (!MovesTransform() && body && body->isActiveAndEnabled()) {
    body->SetRotation(turned);
    return;
  }
  transform().SetRotation(turned);
}

// Takes at most one step from each queue per tick, so ten queued steps need ten ticks, and frames
// that outpace the ticks make the queue grow and the glide last longer.
void SetPos::PhysicsTick() {
  if (!isInit) return;
  if (!valuePos.empty()) {
    MoveBy(valuePos.front());
    valuePos.pop_front();
  }
  if (!valueRot.empty()) {
    // If the record was replaced by one without useRot, the remaining turns are discarded but
    // still popped, since Drained waits for an empty queue.
    if (parametros.useRot) TurnBy(valueRot.front());
    valueRot.pop_front();
  }
}

// With an offset of (0.03, 1, 0) a horizontal glide has arrived, as 0.03 is below 0.05, while one
// with useAxisY has not.
bool SetPos::ReallyThere() const {
  const engine::Vec3 d = parametros.target - Position();
  const float distance = parametros.useAxisY ? glm::length(d) : glm::length(engine::Vec2(d.x, d.z));
  return distance < kArrived;
}

bool SetPos::StepPosition(engine::Vec3 begin, engine::Vec3& start, float& t) {
  // Read before the lerp, so the frame that queues the last step still returns false; done is
  // reported by a later frame that finds nothing left to move.
  const bool complete = t >= 1;
  const engine::Vec3 p =
      Metodos::MoveLerp(begin, parametros.target, parametros.speedPos, t, parametros.useAxisY);
  const engine::Vec3 change = p - start;
  start = p;
  if (glm::dot(change, change) < kNoStep) return complete;
  valuePos.push_back(change);
  return false;
}

bool SetPos::StepRotation(engine::Vec3 begin, engine::Vec3& start, float& t) {
  const bool complete = t >= 1;
  const engine::Vec3 goal{parametros.angle.x, parametros.angle.y, 0};
  const engine::Vec3 r = Metodos::RotarLerp(kYawAxis, begin, goal, parametros.speedAngle, t);
  const float change = r.y - start.y;
  start = r;
  if (change == 0) return complete;
  valueRot.push_back(change);
  return false;
}

engine::Routine SetPos::Execute() {
  listo = false;
  float t = 0;
  float t1 = 0;
  if (parametros.callByClone && Control()) {
    control->transmitirPos = false;
    // If the glide does not turn the copy, its rotation keeps coming from the state stream.
    control->transmitirRot = !parametros.useRot;
  }
  co_await engine::WaitFrame{};
  // The start pose is read after the one-frame wait, so movement during that frame is part of it.
  const engine::Vec3 begin = Position();
  engine::Vec3 start = begin;
  // From the nearer equivalent of the current yaw, so the turn takes the short way.
  const engine::Vec3 beginAngles{
      0, Metodos::FixAngle(transform().eulerAngles().y, parametros.angle.y), 0};
  engine::Vec3 startAngles = beginAngles;
  bool positionDone = false;
  bool rotationDone = !parametros.useRot;
  const float giveUp = clock().time() + kGiveUp;
  isInit = true;
  while (true) {
    // StepPosition stands first so that it runs even after positionDone is set; with the operands
    // swapped, the short circuit would skip it while the turn goes on.
    positionDone = StepPosition(begin, start, t) || positionDone;
    if (!rotationDone) rotationDone = StepRotation(beginAngles, startAngles, t1);
    if ((positionDone && rotationDone) || clock().time() >= giveUp) break;
    co_await engine::WaitFrame{};
  }
  while (!Drained()) co_await engine::WaitFrame{};
  // The last step has gone through the physics step: where the character stands now is real.
  while (!ReallyThere() && clock().time() < giveUp) co_await engine::WaitFrame{};
  // False if the character was blocked on the way, even though every step was played.
  listo = ReallyThere();
  co_await engine::WaitFrame{};
  if (parametros.callByClone) {
    // Both calls stop the routine that is running them, so nothing may follow this branch.
    ForceStopClone();
  } else {
    EndExecute();
  }
}

void SetPos::Describe(engine::TypeBuilder<SetPos>& t) {
  t.Field("parametros", &SetPos::parametros);
  t.Method("ForceStop", &SetPos::ForceStop).Method("ForceStopClone", &SetPos::ForceStopClone);
}

}  // namespace cumbre
