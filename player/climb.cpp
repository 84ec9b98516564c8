/*
 * Carries a grab from detection to release. LedgeDetection probes and hands hits to TryGrab, whose
 * Accion starts the glide and the WaitToInput routine; that routine ends the hang through ClimbTop
 * or ClimbDown, then ResetMove. Accion, ClimbTop and ResetMove first send their call and then run
 * a worker with IsClone(); the handlers run the same worker with true, which leaves out input
 * locks, sequences and journal entries. pointerPos and pointerAngle carry the grab point from step
 * to step, while isOnLedge and Drop hold detection off.
 */
#include "player/climb.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Journal.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/Eventos.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/playerHealth.h"
#include "player/SetPos.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/ledge.h"
#include "player/motor.h"
#include "player/myJoystick.h"

namespace cumbre {

namespace {

using engine::net::RpcCall;
using engine::net::RpcTarget;

constexpr const char* kWaitToInput = "WaitToInput";

}  // namespace

// ---- lifecycle ----

void climb::OnCreate() {
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  // Without a view nothing is registered, and since Sends() and IsClone() both need one, the
  // character then acts as a local one even online.
  if (!pv) return;
  // A player character takes calls from its owner alone.
  pv->SetOwnerOnly(true);
  Listen(kAccionRpc, &climb::OnAccion);
  Listen(kClimbTopRpc, &climb::OnClimbTop);
  Listen(kClimbDownRpc, &climb::OnClimbDown);
  Listen(kResetRpc, &climb::OnReset);
}

// The lambda keeps a bare `this`, so a name bound here also has to be removed in OnDestroy.
void climb::Listen(const char* method, void (climb::*handler)(const RpcCall&)) {
  pv->OnRpc(
      method, [this, handler](const RpcCall& call) { (this->*handler)(call); }, this);
}

void climb::OnStart() {
  control = engine::Ref<controlador>(GetComponent<controlador>());
}

void climb::OnDestroy() {
  if (!pv) return;
  // Keep this list in step with the Listen calls in OnCreate.
  for (const char* method : {kAccionRpc, kClimbTopRpc, kClimbDownRpc, kResetRpc}) {
    pv->RemoveRpc(method);
  }
}

bool climb::Online() const {
  return SaveLoad::multijugador.get();
}

// Offline both this and Sends() are false, so the steps take the local path and send nothing.
// Online with a view, exactly one of the two is true.
bool climb::IsClone() const {
  return Online() && pv && !pv->isMine();
}

bool climb::Sends() const {
  return Online() && pv && pv->isMine();
}

// Asks the character mover, and its answer is what ends a drop; the motor's own isGrounded is what
// blocks a grab. No mover counts as airborne.
bool climb::Grounded() const {
  const auto* mover = GetComponent<engine::CharacterMover>();
  return mover && mover->isGrounded();
}

bool climb::Dead() const {
  const ManageGame* game = Game();
  return game && game->ph && game->ph->muerto;
}

// ---- detection ----

void climb::LedgeDetection() {
  // Stands before the early returns, so a landing re-arms detection even while the controller is
  // busy.
  if (Drop && Grounded()) Drop = false;
  if (IsClone() || !control || control->haciendo) return;
  const bool motorGrounded = control->motor && control->motor->isGrounded;
  // While hanging, isOnLedge ends the pass here; otherwise the grab would start anew every frame.
  if (motorGrounded || Dead() || isOnLedge || Drop) return;
  // Too near the ground to hang.
  if (Probe(posDetectGround.get(), -transform().up(), kGroundProbe, ground)) return;
  // Only this probe is limited to the `ledges` layers. The side probes take the default ray layers
  // and depend on the tag test in TryGrab.
  const auto ahead =
      Probe(posDetectLedge.get(), transform().forward(), maxDistanceDetection, ledges);
  const engine::LayerMask any = engine::Layers::DefaultRayLayers();
  // An unset direction yields a zero vector, but no ray is cast with it: the origin is null too,
  // and Probe returns first.
  const auto left =
      Probe(LeftDirection.get(), LeftDirection ? LeftDirection->forward() : engine::Vec3(0),
            maxDistanceDetection, any);
  const auto right =
      Probe(RightDirection.get(), RightDirection ? RightDirection->forward() : engine::Vec3(0),
            maxDistanceDetection, any);
  // Every probe that finds a ledge grabs it, in this order: the last one's grab stands.
  for (const auto* hit : {&ahead, &left, &right}) {
    if (*hit) TryGrab(**hit);
  }
  // One entry per pass, however many probes grabbed.
  if (isOnLedge) Record("grab");
}

// Empty for a miss and for an unset origin alike. An unset posDetectGround therefore never holds a
// grab back.
std::optional<engine::RaycastHit> climb::Probe(const engine::Transform* origin,
                                               engine::Vec3 direction, float length,
                                               engine::LayerMask mask) const {
  if (!origin) return std::nullopt;
  return engine::PhysicsWorld::Of(context()).Raycast({origin->position(), direction}, length, mask,
                                                     engine::QueryTriggers::Ignore);
}

// With an empty `tags` list nothing can be grabbed.
bool climb::Grabbable(const engine::RaycastHit& hit) const {
  return std::find(tags.begin(), tags.end(), hit.tag()) != tags.end();
}

// A tagged object must carry a ledge; one that does not is reported once and left alone, so the
// other ledges of the scene stay grabbable.
void climb::TryGrab(const engine::RaycastHit& hit) {
  if (!Grabbable(hit)) return;
  engine::Object& found = hit.object();
  auto* edge = found.GetComponent<ledge>();
  if (!edge) {
    // insert() gives true only for a new name, so objects sharing a name share one report.
    if (misconfigured_.insert(found.name()).second) {
      engine::log::Error(
          "'{}': '{}' is tagged '{}' for climbing but has no ledge; it cannot be grabbed",
          object().name(), found.name(), hit.tag());
    }
    return;
  }
  engine::Vec2 angles{0, 0};
  const engine::Vec3 grab = edge->GetPos(transform(), angles);
  pointerPos = grab;
  isOnLedge = true;
  engine::log::Info("'{}': find ledge '{}'", object().name(), found.name());
  Accion(grab, angles.y);
}

// ---- the steps ----

void climb::Accion(engine::Vec3 position, float angleY) {
  // The copies receive the finished point and yaw, so they glide to the owner's result without
  // consulting the ledge.
  if (Sends()) pv->Rpc(kAccionRpc, RpcTarget::Others, position, angleY);
  pointerAngle = {0, angleY};
  pointerPos = position;
  StartLedge(IsClone());
}

void climb::StartLedge(bool isClone) {
  if (!isClone) {
    ManageGame* game = Game();
    if (game && game->inputMobile) {
      // This block and noGravedad below last until BackToMovement undoes them, so each way off the
      // ledge has to end there.
      game->inputMobile->block = true;
      game->inputMobile->Correr(false);
    }
    if (control && control->motor) control->motor->noGravedad = true;
    // Restarted because two probes that hit in one pass come through here twice, and a single
    // routine must be left waiting.
    RestartRoutine(kWaitToInput, WaitToInput());
    RunSequence(game ? game->catchLedge.get() : nullptr);
  }
  SetTrigger(kLedge);
  Posicionar(isClone);
}

// Used for the grab and again for the climb, with the same stored point. Only target, angle and
// callByClone are written; the other glide settings stay as configured.
void climb::Posicionar(bool isClone) {
  auto* glide = GetComponent<SetPos>();
  if (!glide) return;
  parametrosPos.target = pointerPos;
  parametrosPos.angle = pointerAngle;
  parametrosPos.callByClone = isClone;
  glide->SetParameterAndStart(parametrosPos);
}

void climb::ClimbTop() {
  if (Sends()) pv->Rpc(kClimbTopRpc, RpcTarget::Others);
  EndLedge(IsClone());
}

void climb::EndLedge(bool isClone) {
  engine::log::Info("'{}': Ending ledge", object().name());
  if (control) {
    // The climb's root motion lifts the body; the setting goes back once the climb is over.
    if (!climbing_) rootPositionBefore_ = control->useRootPosition;
    // Protects the saved setting: without it, a second call during the climb would store the true
    // set below as the value to go back to.
    climbing_ = true;
    control->useRootPosition = true;
    if (control->motor) control->motor->noGravedad = true;
  }
  SetTrigger(kEndLedge);
  Posicionar(isClone);
  if (isClone) return;
  Record("climb up");
  ManageGame* game = Game();
  if (!game || !control) return;
  RunSequence(control->genero == Genero::Female ? game->ClimbLedgeFemale.get()
                                                : game->ClimbLedgeMale.get());
}

// Plays and announces the letting go only; the ResetMove that WaitToInput calls next releases the
// character.
void climb::ClimbDown() {
  if (Sends()) pv->Rpc(kClimbDownRpc, RpcTarget::Others);
  SetTrigger(kDropLedge);
  if (!IsClone()) Record("drop");
}

void climb::EndLedgeDown() {
  SetTrigger(kDropLedge);
}

void climb::ResetMove() {
  if (Sends()) pv->Rpc(kResetRpc, RpcTarget::Others);
  BackToMovement(IsClone());
}

// Root motion is restored ahead of the copy's return because EndLedge switches it on for copies
// too. After a drop climbing_ is false, and useRootPosition is left alone.
void climb::BackToMovement(bool isClone) {
  auto* glide = GetComponent<SetPos>();
  if (!glide) return;
  if (control && climbing_) control->useRootPosition = rootPositionBefore_;
  climbing_ = false;
  if (isClone) {
    if (glide->isActiveAndEnabled()) glide->ForceStopClone();
    return;
  }
  if (glide->isActiveAndEnabled()) glide->ForceStop();
  // After a letting go Drop is still set, so the next pass does not catch the same ledge again.
  isOnLedge = false;
  if (control) {
    if (control->motor) control->motor->noGravedad = false;
    control->Reset();
  }
  ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->block = false;
  Record("back to movement");
}

void climb::SetAnimationInt(int value) {
  if (control && control->anim) control->anim->SetInt(controlador::kAccion, value);
}

void climb::SetTrigger(const char* name) const {
  if (control && control->anim) control->anim->SetTrigger(name);
}

void climb::RunSequence(Eventos* sequence) const {
  if (sequence) sequence->Accion();
}

void climb::Record(const char* what) const {
  const engine::Vec3 p = transform().position();
  context().journal().Record(
      "player", {{"what", what}, {"object", object().name()}, {"position", {p.x, p.y, p.z}}});
}

// Hanging, the stick decides; a jump pressed in the first half second is not taken as letting
// go.
engine::Routine climb::WaitToInput() {
  if (IsClone()) co_return;
  co_await engine::WaitSeconds{kJumpGrace};
  ManageGame* game = Game();
  // Discards a jump pressed during the grace time, which would otherwise be read in the first
  // round below.
  if (game && game->inputMobile) game->inputMobile->forceJump = false;
  while (true) {
    // Fetched anew each round, since the manager may have gone during the wait.
    game = Game();
    const float stick = game && game->joystick ? game->joystick->position.y : 0;
    const bool jump = game && game->inputMobile && game->inputMobile->forceJump;
    // With the stick at 0.1 the character hangs on. At -0.5, or on a jump, Drop is set and acted
    // on one frame later. At 0.5 this block is skipped and the climb starts, even with jump
    // pressed.
    if (stick < kClimbStick && !Drop) {
      if (stick < kDropStick || jump) Drop = true;
      co_await engine::WaitFrame{};
      continue;
    }
    if (Drop) {
      ClimbDown();
      ResetMove();
      co_return;
    }
    ClimbTop();
    // ResetMove must wait: it puts useRootPosition back, and doing so early could cut the lift
    // short.
    co_await engine::WaitSeconds{kClimbTime};
    ResetMove();
    co_return;
  }
}

// ---- the copies' side ----

void climb::Refuse(const RpcCall& call, std::string_view why) {
  // The reason is part of the key, so a different fault in the same call is still logged once.
  if (!drops_.First(call.sender.actor, call.method, why)) return;
  engine::log::Warn("'{}': \"{}\" from actor {} {}; dropped, and later ones like it unlogged",
                    object().name(), engine::LogText(call.method), call.sender.actor, why);
}

bool climb::Accepts(const RpcCall& call, size_t arity) {
  if (call.args.size() == arity) return true;
  Refuse(call, "has the wrong number of arguments");
  return false;
}

void climb::OnAccion(const RpcCall& call) {
  if (!Accepts(call, 2)) return;
  const engine::Value& position = call.Arg(0);
  const engine::Value& yaw = call.Arg(1);
  // Types are checked before AsVec3 and AsFloat read the values.
  if (!position.Is<engine::Vec3>() || !yaw.Is<float>()) {
    Refuse(call, "is not a position and a yaw");
    return;
  }
  if (!engine::IsFinite(position.AsVec3()) || !std::isfinite(yaw.AsFloat())) {
    Refuse(call, "has a number that is not finite");
    return;
  }
  pointerAngle = {0, yaw.AsFloat()};
  pointerPos = position.AsVec3();
  // Starts no WaitToInput here: the owner's later calls decide how the copy's hang ends.
  StartLedge(true);
}

void climb::OnClimbTop(const RpcCall& call) {
  if (Accepts(call, 0)) EndLedge(true);
}

void climb::OnClimbDown(const RpcCall& call) {
  // The release follows as a separate ResetRpc from the owner's ResetMove.
  if (Accepts(call, 0)) SetTrigger(kDropLedge);
}

void climb::OnReset(const RpcCall& call) {
  if (Accepts(call, 0)) BackToMovement(true);
}

// pointerPos and pointerAngle are not registered; each grab writes them before they are used.
void climb::Describe(engine::TypeBuilder<climb>& t) {
  t.Field("maxDistanceDetection", &climb::maxDistanceDetection)
      .Field("pv", &climb::pv)
      .Field("posDetectLedge", &climb::posDetectLedge)
      .Field("posDetectGround", &climb::posDetectGround)
      .Field("parametrosPos", &climb::parametrosPos)
      .Field("LeftDirection", &climb::LeftDirection)
      .Field("RightDirection", &climb::RightDirection)
      .Field("tags", &climb::tags)
      .Field("ground", &climb::ground)
      .Field("ledges", &climb::ledges)
      .Field("isOnLedge", &climb::isOnLedge)
      .Field("Drop", &climb::Drop)
      .Field("ledgeDetect", &climb::ledgeDetect);
  t.Method("ClimbTop", &climb::ClimbTop)
      .Method("ClimbDown", &climb::ClimbDown)
      .Method("ResetMove", &climb::ResetMove)
      .Method("EndLedgeDown", &climb::EndLedgeDown)
      .Method("SetAnimationInt", &climb::SetAnimationInt);
}

}  // namespace cumbre
