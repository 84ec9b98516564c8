/*
 * Drives a player character: each frame Tick takes one snapshot of the touch controls, turns it
 * into animator values and ground and obstacle state, and starts the landing, turning and vaulting
 * routines. A remote copy only turns its name tag to the camera in Tick; its vaults arrive through
 * OnSetPosObstacle. The steps and routines share two locks, haciendo, raised here by a vault, and
 * haciendo1, raised by a landing, and Reset clears both. OnRootMotion works beside Tick and
 * applies the animation's own movement to the body.
 */
#include "player/controlador.h"

#include <algorithm>

#include "camera/PointerManage.h"
#include "camera/RigCameraControl.h"
#include "camera/cam.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Journal.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"
#include "frame/ShakeParametros.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"
#include "player/Customize.h"
#include "player/Posicionar.h"
#include "player/climb.h"
#include "player/falling.h"
#include "player/inputMobile.h"
#include "player/interactuar.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "player/step.h"
#include "world/obstaculo.h"

namespace cumbre {

namespace {

constexpr const char* kTagObstaculo = "obstaculo";
// The shake preset of a vault, in the character's own shake settings.
constexpr const char* kShakeVault = "obstaculo";
constexpr const char* kTagPickup = "pickup";
constexpr const char* kTagClone = "PlayerClone";
constexpr const char* kRootTag = "root";
constexpr const char* kClone = "clone";
// What the copy's glide tells the animator: set the int "accion" to 2.
constexpr const char* kVaultGlideParameters = "0002,accion";
// Has to agree with the number in kVaultGlideParameters, so that owner and copy play the same
// action.
constexpr int kVaultActionValue = 2;
// Compared with squared lengths, so it stands for a length of 0.00001.
constexpr float kMinRootMotion = 1e-10f;
constexpr float kIdleLocomotion = 0.01f;
constexpr float kTurnDampLocomotion = 0.3f;
constexpr float kRunTarget = 1.2f;
// The locomotion mode runs from 0 (idle) through 1 (walk) to 2 (run); `correr` starts to rise once
// the mode has passed this value.
constexpr float kRunLocomotion = 1.5f;
// The stick steers the walk blend only while the mode lies between these two, that is, near 1.
constexpr float kWalkBlendLow = 0.5f;
constexpr float kWalkBlendHigh = 1.5f;
constexpr float kBlendScale = 1.2f;

engine::Camera* MainCamera() {
  return engine::Camera::Main();
}

}  // namespace

// The touch controls as this frame sees them.
struct controlador::Controls {
  bool run = false;
  bool crouch = false;
  bool jump = false;
  bool jumpObstacle = false;
  // `stick` feeds the walk blend in Locomotion; `stickRaw` decides in DetectObstacle whether the
  // player is pushing forward.
  engine::Vec2 stick{0, 0};
  engine::Vec2 stickRaw{0, 0};
  bool walking = false;  // last frame's `caminar`: the turn damping reads it before it is set
};

// Taken once per tick, so the steps agree on the input even if one of them changes inputMobile.
// Missing controls read as no button pressed and a centred stick.
controlador::Controls controlador::ReadControls() const {
  Controls c;
  if (inputMobile) {
    c.run = inputMobile->run;
    c.crouch = inputMobile->crouch;
    c.jump = inputMobile->jump;
    c.jumpObstacle = inputMobile->jumpObstacle;
  }
  const ManageGame* game = Game();
  if (game && game->joystick) {
    c.stick = game->joystick->position;
    c.stickRaw = game->joystick->position1;
  }
  c.walking = caminar;
  return c;
}

engine::CharacterMover* controlador::Mover() const {
  return object().GetComponent<engine::CharacterMover>();
}

bool controlador::MoverGrounded() const {
  const engine::CharacterMover* mover = Mover();
  return mover && mover->isGrounded();
}

bool controlador::Dead() const {
  const ManageGame* game = Game();
  return game && game->ph && game->ph->muerto;
}

bool controlador::Paused() const {
  const ManageGame* game = Game();
  return game && game->ps && game->ps->GamePaused;
}

bool controlador::Online() const {
  return SaveLoad::multijugador.get();
}

// Offline, or without a view, the character counts as the local one.
bool controlador::IsRemoteCopy() const {
  return Online() && pv && !pv->isMine();
}

void controlador::OnCreate() {
  pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  motor = engine::Ref<cumbre::motor>(GetComponent<cumbre::motor>());
  // An animator set beforehand is kept, while the view and the motor are taken from the object
  // regardless.
  if (!anim) anim = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  ManageGame* game = Game();
  if (Online()) {
    if (IsRemoteCopy()) {
      object().SetTag(kTagClone);
      if (anim) anim->SetBool(kClone, true);
    }
    // The player's own character and the copies are both added.
    if (game && pv) game->AddPlayer(pv.get());
  }
  if (pv) {
    // Every call to a player character comes from the one who plays it; the view refuses others.
    pv->SetOwnerOnly(true);
    pv->OnRpc(
        kSetPosObstacle, [this](const engine::net::RpcCall& call) { OnSetPosObstacle(call); },
        this);
  }
  // A copy must not do this, or the rig would follow another player's character.
  if (!IsRemoteCopy()) AimCameraRig();
  transmitirRot = true;
  transmitirPos = true;
  animdeltaPos.clear();
}

void controlador::OnDestroy() {
  // The handler registered in OnCreate holds a bare `this` and must not outlive the component.
  if (pv) pv->RemoveRpc(kSetPosObstacle);
}

void controlador::AimCameraRig() {
  ManageGame* game = Game();
  if (game && game->rigCameraControl && pivotCam) game->rigCameraControl->SetTarget(pivotCam.get());
}

void controlador::OnStart() {
  ManageGame* game = Game();
  inputMobile = game ? game->inputMobile : engine::Ref<cumbre::inputMobile>();
  pasos = engine::Ref<step>(GetComponent<step>());
  // Going by Landing, `falling` is true while the character is on the ground. Starting with true
  // keeps one that spawns standing from playing a landing.
  falling = true;
  estaRotando = false;
  fuerzaRootPosition = 1;
  // Without a main camera that carries the third-person camera, a camera set beforehand stays.
  engine::Camera* main = MainCamera();
  if (cam* view = main ? main->GetComponent<cam>() : nullptr) camara = view;
  // Needs camara, so it comes after the lookup above.
  HandSelfToCamera();
  ShowNickname();
  climb = engine::Ref<cumbre::climb>(GetComponent<cumbre::climb>());
  fallingPlayer = engine::Ref<cumbre::falling>(GetComponent<cumbre::falling>());
  interact = engine::Ref<cumbre::interactuar>(GetComponent<cumbre::interactuar>());
  if (Customize* outfit = GetComponent<Customize>()) outfit->ApplyCustomize();
}

// The camera turns for the local character only, so only that controller hands itself over.
void controlador::HandSelfToCamera() {
  const ManageGame* game = Game();
  if (camara && game && game->jugador.get() == &object()) camara->control = this;
}

void controlador::ShowNickname() {
  if (!canvasName) return;
  if (!Online()) {
    canvasName->object().SetActive(false);
    return;
  }
  const engine::net::Player* owner = pv ? pv->ownerPlayer() : nullptr;
  if (!owner) return;
  ManageGame* game = Game();
  if (game && game->pointerM) game->pointerM->CreatePointerName(owner->nickname, canvasName.get());
  // The label shows the nickname without its last kNicknameSuffix characters. A name no longer
  // than that leaves the label's text as it is; the unsigned subtraction below would wrap for a
  // shorter one.
  if (owner->nickname.size() <= kNicknameSuffix) return;
  engine::Transform* label = canvasName->GetChild(0);
  engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr;
  // Another player chose this text: show it as it is, never as markup.
  if (text) {
    text->richText = false;
    text->SetText(owner->nickname.substr(0, owner->nickname.size() - kNicknameSuffix));
  }
}

// Gives the character back to free movement. Both ends of SaltarObstacle and climb's
// BackToMovement rely on it, so a lock or flag that an action sets and that must not outlast it
// belongs here.
void controlador::Reset() {
  if (anim) anim->SetBool(kForceToStand, false);
  fuerzaRootPosition = 1;
  restaurarRotacion = false;
  conRotacion = false;
  if (inputMobile) {
    inputMobile->block = false;
    inputMobile->blockCrouch = false;
  }
  if (pasos) pasos->forzarPasos = false;
  if (motor) {
    motor->isThrowingAway = false;
    motor->noGravedad = false;
  }
  ManageGame* game = Game();
  if (game && game->joystick) {
    myJoystick& joystick = *game->joystick;
    joystick.bloqueado = false;
    const engine::Input& input = engine::Input::Of(context());
    // With no finger on the phone's screen nothing holds the stick any more, so its pointer and
    // position are reset as well.
    if (input.frame().platform.isPhone && input.touchCount() == 0) {
      joystick.toqueId = myJoystick::kPhoneFreePointer;
      joystick.ResetJoy();
    }
  }
  haciendo = false;
  haciendo1 = false;
}

// The order matters. direccion is set before the two obstacle rays use it, DetectObstacle arms the
// vault that TryVault starts, and TryVault raises haciendo before the turning and walking steps
// test it. DampTurn updates valorRotacion before TurnOnTheSpot reads it, and TapToUse needs this
// frame's isGrounded.
void controlador::Tick() {
  if (IsRemoteCopy()) {
    FaceCamera();
    return;
  }
  // The steps below use anim and posFoot without testing them again.
  if (!anim || !posFoot) return;
  const Controls c = ReadControls();
  direccion = posFoot->forward();
  DampRun(c);
  // While mascara is set the crouch button is ignored and the flag keeps its present value.
  anim->SetBool(agachado, mascara ? anim->GetBool(agachado) : c.crouch);
  ReportCrouch(anim->GetBool(agachado));
  UpdateGrounded();
  anim->SetBool(saltar, c.jump);
  DetectObstacle(c);
  TryVault(c);
  DampTurn(c);
  TurnOnTheSpot(c);
  Landing();
  Locomotion(c);
  TapToUse(c);
  InteractionCheck(c);
  if (climb) climb->LedgeDetection();
  if (fallingPlayer) fallingPlayer->CheckFalling();
}

// A look-at: the tag's forward points from the camera through the tag, so its text reads
// the right way round.
void controlador::FaceCamera() {
  engine::Camera* main = MainCamera();
  if (!canvasName || !main) return;
  const engine::Vec3 away = canvasName->position() - main->transform().position();
  // With camera and tag at the same point there is no direction to look in.
  if (glm::dot(away, away) < kMinRootMotion) return;
  canvasName->LookAt(canvasName->position() + away);
}

// While running, the value rises towards 1.2 only after the mode has passed 1.5; until then it
// stays as it is, because the return skips the fade to 0. In the other cases it fades.
void controlador::DampRun(const Controls& c) {
  const float dt = clock().deltaTime();
  if (!haciendo && c.run && !cargando) {
    if (anim->GetFloat(parametro) > kRunLocomotion) anim->SetFloat(correr, kRunTarget, kDamp, dt);
    return;
  }
  anim->SetFloat(correr, 0, kDamp, dt);
}

// Either the sphere at the foot or the mover is enough. Landing asks the mover alone, so
// isGrounded can already be true while Landing still takes the character to be in the air.
void controlador::UpdateGrounded() {
  if (forceGrounded) {
    isGrounded = true;
  } else {
    const auto& physics = engine::PhysicsWorld::Of(context());
    isGrounded = physics.CheckSphere(posFoot->position(), kGroundRadius, layerGround,
                                     engine::QueryTriggers::Ignore) ||
                 MoverGrounded();
  }
  anim->SetBool(onGround, isGrounded);
}

// Arms the vault. Once set, preparado holds over later frames, even after the obstacle button is
// let go, as long as the ray hits and the player keeps pushing or running. It does not depend on
// the tag; TryVault tests that before it starts anything.
void controlador::DetectObstacle(const Controls& c) {
  const auto& physics = engine::PhysicsWorld::Of(context());
  const float length = c.run ? kObstacleRayRunning : kObstacleRay;
  const auto found = physics.Raycast({posFoot->position(), direccion}, length, layerObstaculo);
  if (!found) {
    preparado = false;
    obstaculo = false;
    return;
  }
  hit = *found;
  obstaculo = hit.tag() == kTagObstaculo;
  const bool pushed = c.stickRaw.y > 0 || c.run;
  if (!c.crouch && c.jumpObstacle && !cargando && pushed) preparado = true;
  if (!pushed) preparado = false;
}

// Casts a second ray with lengths of its own, so a vault can be armed at one distance and begin at
// another.
void controlador::TryVault(const Controls& c) {
  const auto& physics = engine::PhysicsWorld::Of(context());
  const float length = c.run ? kVaultRayRunning : kVaultRay;
  const auto found = physics.Raycast({posFoot->position(), direccion}, length, layerObstaculo);
  if (!found || !preparado || haciendo || haciendo1 || cargando) return;
  if (found->tag() != kTagObstaculo) return;
  // Raised before the routine starts, so the next tick cannot begin a second vault. The routine's
  // Reset lowers it.
  haciendo = true;
  preparado = false;
  StartRoutine("SaltarObstacle", SaltarObstacle(engine::Ref<engine::Object>(&found->object())));
}

// Fades the turn value while the character is moving or busy. valorRotacion takes over the faded
// result, so TurnOnTheSpot does not bring the old turn back once the character stands still.
// Reaching exactly 0 ends restaurarRotacion.
void controlador::DampTurn(const Controls& c) {
  const bool moving = (c.walking || c.run) && anim->GetFloat(parametro) > kTurnDampLocomotion;
  if (!(mascara || haciendo1 || c.jump || restaurarRotacion || moving)) return;
  if (anim->GetFloat(rotar) == 0) {
    restaurarRotacion = false;
    return;
  }
  anim->SetFloat(rotar, 0, kDamp, clock().deltaTime());
  valorRotacion = anim->GetFloat(rotar);
}

void controlador::TurnOnTheSpot(const Controls& c) {
  if (c.walking || c.run || haciendo1 || c.jump || haciendo || mascara || estaRotando) return;
  anim->SetFloat(rotar, valorRotacion);
  // Damping brings the mode close to 0 rather than straight to it, so anything under 0.01 counts
  // as standing still.
  if (anim->GetFloat(parametro) >= kIdleLocomotion) return;
  const engine::AnimatorStateInfo state = anim->GetCurrentStateInfo(0);
  if (!state.IsName(Reposo) && !state.IsName(ReposoAgachado)) return;
  // Between the two thresholds the value only reaches the animator, and no turn is started.
  if (valorRotacion > kTurnThreshold) {
    StartRoutine("Rotar", Rotar(true));
  } else if (valorRotacion < -kTurnThreshold) {
    StartRoutine("Rotar", Rotar(false));
  }
}

// Acts on changes alone, with `falling` holding the last state. For ground, air, air, ground over
// four ticks, the second reports false, the third does nothing, and the fourth starts the landing
// and reports true. While the player is dead, changes are not followed.
void controlador::Landing() {
  if (Dead()) return;
  if (MoverGrounded()) {
    if (falling) return;
    StartRoutine("AterrizarDespacio", AterrizarDespacio());
    ReportGround(true);
    falling = true;
    return;
  }
  if (!falling) return;
  ReportGround(false);
  falling = false;
}

void controlador::ReportGround(bool onTheGround) {
  ManageGame* game = Game();
  if (game && game->dataMultiplayerMine) game->dataMultiplayerMine->SetOnGround(onTheGround);
}

void controlador::ReportCrouch(bool crouch) {
  // Called each tick, so this lets only a change through.
  if (crouch == crouchReported) return;
  crouchReported = crouch;
  ManageGame* game = Game();
  if (game && game->dataMultiplayerMine) game->dataMultiplayerMine->SetCrouch(crouch);
}

// Moves the mode towards 0, 1 or 2 with damping; the first branch that fits decides. `caminar` set
// here is what the next tick's snapshot carries as `walking`.
void controlador::Locomotion(const Controls& c) {
  const float dt = clock().deltaTime();
  const bool pushed = c.stick.x != 0 || c.stick.y != 0;
  // forceToWalk turns a run into a walk straight ahead: mode 1 and a vertical blend of 1.2,
  // whatever the stick says.
  if (motor && motor->forceToWalk && c.run) {
    anim->SetFloat(parametro, 1, kWalkDamp, dt);
    anim->SetFloat(vertical, kBlendScale, kDamp, dt);
    caminar = true;
  } else if (pushed && !c.run && !haciendo) {
    anim->SetFloat(parametro, 1, kWalkDamp, dt);
    const float mode = anim->GetFloat(parametro);
    // A stick x of 0.5 heads for a horizontal blend of 0.6. Coming out of a run the mode falls
    // from 2, and the stick has no effect on the blend until it is below 1.5.
    if (mode > kWalkBlendLow && mode < kWalkBlendHigh) {
      anim->SetFloat(horizontal, kBlendScale * c.stick.x, kWalkDamp, dt);
      anim->SetFloat(vertical, kBlendScale * c.stick.y, kWalkDamp, dt);
    }
    caminar = true;
  } else if (c.run && !haciendo && !cargando) {
    anim->SetFloat(parametro, 2, kDamp, dt);
    anim->SetFloat(horizontal, 0, kDamp, dt);
    anim->SetFloat(vertical, 0, kDamp, dt);
    caminar = false;
  } else if ((haciendo && !forzarCaminar) || (!c.run && !pushed)) {
    // Some cases reach no branch and keep their values: a run while cargando without forceToWalk,
    // for one, or haciendo together with forzarCaminar while the stick is held.
    anim->SetFloat(parametro, 0, kDamp, dt);
    anim->SetFloat(horizontal, 0, kDamp, dt);
    anim->SetFloat(vertical, 0, kDamp, dt);
    caminar = false;
  }
}

// A tap is a touch that begins off the UI and ends off it, by the same finger, within kTapTime. A
// later finger that begins off the UI replaces the one being followed.
void controlador::TapToUse(const Controls& c) {
  const engine::Input& input = engine::Input::Of(context());
  if (!input.frame().platform.isTouchScreen || Paused()) return;
  const ManageGame* game = Game();
  const Metodos* metodos = game ? game->mt.get() : nullptr;
  for (int i = 0; i < input.touchCount(); ++i) {
    const engine::Touch& touch = input.GetTouch(i);
    const bool overUI = metodos && metodos->IsOverUI(touch.position);
    if (touch.phase == engine::TouchPhase::Began && !overUI) {
      tiempoPick = clock().time();
      fingerIdPick = touch.fingerId;
      continue;
    }
    const bool ended =
        touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    if (!ended || touch.fingerId != fingerIdPick) continue;
    // TapAllowed is tested when the finger lifts, so what the character was doing when it touched
    // down does not matter.
    if (clock().time() - tiempoPick <= kTapTime && !overUI && TapAllowed(c)) PickAt(touch.position);
    // Forgotten whether or not the tap counted, so a later end with the same id cannot match.
    fingerIdPick = -1;
  }
}

bool controlador::TapAllowed(const Controls& c) const {
  return !c.jump && !c.jumpObstacle && MoverGrounded() && isGrounded && !haciendo && !haciendo1 &&
         !mascara && !cargando;
}

void controlador::PickAt(engine::Vec2 screenPoint) {
  const engine::Camera* main = MainCamera();
  if (!main) return;
  const engine::Ray ray = main->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  const auto found = engine::PhysicsWorld::Of(context()).Raycast(ray, kTapRay, layerPickUp);
  if (found) Interactuar(*found);
}

void controlador::Interactuar(const engine::RaycastHit& target) {
  if (Dead() || target.tag() != kTagPickup || haciendo || mascara) return;
  // Sent by name, so the controller does not depend on the pickup's type.
  target.object().SendMessage("Interactuar", engine::Value());
}

void controlador::InteractionCheck(const Controls& c) {
  if (!c.jump && interact && MoverGrounded() && !haciendo && !haciendo1 && !mascara && !cargando &&
      !Paused()) {
    interact->CheckInteraction();
    return;
  }
  // Reached on every tick in which nothing may be used, so a prompt shown earlier cannot stay up
  // during a jump, a vault or a pause.
  if (inputMobile) inputMobile->accion = false;
  interactuar = false;
  HidePickup();
}

// A missing input, pack or button means there is nothing to hide.
void controlador::HidePickup() {
  PackBoton* pack = inputMobile ? inputMobile->GetPackBot(PackBoton::kOnFoot) : nullptr;
  const Boton* button = pack ? pack->Press(kPickupButton) : nullptr;
  if (button) button->SetVisible(false);
}

void controlador::OnRootMotion() {
  if (!anim) return;
  // Root motion counts only in animator states tagged "root" and with useRootPosition on, the
  // setting that climb switches on for its ascent. Otherwise transmitir goes back to true.
  if (!anim->GetCurrentStateInfo(0).IsTag(kRootTag) || !useRootPosition) {
    useRootRotation = false;
    transmitir = true;
    return;
  }
  if (conRotacion) transform().SetRotation(transform().rotation() * anim->deltaRotation());
  const engine::Vec3 delta = anim->deltaPosition();
  // A delta of length 0.000001 squares to 1e-12, falls under the limit and is not queued, so a
  // still pose does not write the position.
  if (glm::dot(delta, delta) >= kMinRootMotion) animdeltaPos.push_back(delta);
  if (!animdeltaPos.empty()) {
    const engine::Vec3 step = animdeltaPos.front();
    animdeltaPos.pop_front();
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    // An active rigidbody is moved through the body itself; a copy, or a character without one, is
    // moved through its transform.
    if (!IsRemoteCopy() && body && body->isActiveAndEnabled()) {
      body->SetPosition(body->position() + step);
    } else {
      transform().SetPosition(transform().position() + step);
    }
  }
  transmitir = false;
}

// The character's owner announces its vaults (the view takes no one else's calls).
void controlador::OnSetPosObstacle(const engine::net::RpcCall& call) {
  const engine::Value& packed = call.Arg(0);
  if (!packed.Is<engine::Vec3>()) {
    engine::log::Warn("'{}': \"{}\" from actor {} without a vector; ignored", object().name(),
                      kSetPosObstacle, call.sender.actor);
    return;
  }
  // The vector is not a point: x and y hold the x and z of the vault's start, and z holds the
  // obstacle's fuerza. So (3, 7, 1.5) becomes a target at x 3, z 7 and the copy's own height, with
  // 1.5 passed on to the glide.
  const engine::Vec3 v = packed.AsVec3();
  const engine::Vec3 target{v.x, transform().position().y, v.y};
  if (auto* replication = GetComponent<PlayerReplication>()) {
    replication->AjustarSeguir(target, engine::Vec2(0), v.z, kVaultGlideParameters);
  }
  // Restarted, so a second vault soon after the first gets its full action time before the
  // animation value is cleared.
  RestartRoutine("VaultSeen", VaultSeen());
}

void controlador::Record(const char* what) {
  const engine::Vec3 p = transform().position();
  context().journal().Record(
      "player", {{"what", what}, {"object", object().name()}, {"position", {p.x, p.y, p.z}}});
}

// haciendo1 holds off vaults, turns on the spot, taps and the interaction check until the landing
// time is over. Locomotion does not test it, so walking stays possible.
engine::Routine controlador::AterrizarDespacio() {
  haciendo1 = true;
  anim->SetInt(aterrizar, 2);
  Record("landing");
  co_await engine::WaitSeconds{kLandingTime};
  anim->SetInt(aterrizar, 0);
  haciendo1 = false;
}

engine::Routine controlador::Rotar(bool derecha) {
  estaRotando = true;
  anim->SetInt(rotarLR, derecha ? 2 : 1);
  Record(derecha ? "turn right" : "turn left");
  co_await engine::WaitSeconds{kTurnPulse};
  // The animator gets a pulse, then 0, so the turn is not asked for again. estaRotando lasts
  // through the rest time too, which keeps TurnOnTheSpot out until valorRotacion has been cleared.
  anim->SetInt(rotarLR, 0);
  co_await engine::WaitSeconds{kTurnRest};
  valorRotacion = 0;
  estaRotando = false;
}

engine::Routine controlador::SaltarObstacle(engine::Ref<engine::Object> obj) {
  // The component may sit on the collider's object or on one of its parents.
  cumbre::obstaculo* obstacle = obj ? obj->GetComponent<cumbre::obstaculo>() : nullptr;
  if (!obstacle) obstacle = obj ? obj->GetComponentInParent<cumbre::obstaculo>() : nullptr;
  // The game manager may go (a scene change) while the vault waits: hold it by handle.
  const engine::Ref<ManageGame> game = ManageGame::mg.get();
  Posicionar* alignment = game ? game->posicionar.get() : nullptr;
  engine::Transform* target = obstacle ? obstacle->GetPos(transform()) : nullptr;
  if (!obstacle || !alignment || !target) {
    engine::log::Warn("'{}': vault over '{}' without {}; cancelled", object().name(),
                      obj ? obj->name() : "?",
                      !obstacle ? "an obstaculo component"
                                : (!alignment ? "the alignment (ManageGame.posicionar)"
                                              : "a start point on this side"));
    // TryVault has already raised haciendo; without this the cancelled vault would leave the
    // character locked.
    Reset();
    co_return;
  }
  // The obstacle can be destroyed during the waits below, so from there on it is reached through
  // this handle, not the raw pointer.
  engine::Ref<cumbre::obstaculo> vaulted(obstacle);
  fuerzaRootPosition = obstacle->fuerza;
  alignment->Parametros(target, kVaultGlideSpeed, {0, 0}, 0);
  alignment->AjustarSeguir(false, false, false, false, "", 1);
  const engine::Vec3 spot = target->position();
  // OnSetPosObstacle unpacks these three numbers in the same order, so change both together. The
  // height is left out, and the copy uses its own.
  if (Online() && pv && pv->isMine()) {
    pv->Rpc(kSetPosObstacle, engine::net::RpcTarget::Others,
            engine::Vec3(spot.x, spot.z, obstacle->fuerza));
  }
  // Stays off through both waits so that the body can pass, and comes back on before Reset.
  obstacle->OffColider();
  // Makes OnRootMotion leave the rotation alone during the vault.
  conRotacion = false;
  anim->SetInt(kAccion, kVaultActionValue);
  Record("vault");
  co_await engine::WaitSeconds{kVaultAction};
  anim->SetInt(kAccion, 0);
  // The action value is already cleared, but haciendo stays up for the recovery, so no other
  // action starts in the meantime.
  co_await engine::WaitSeconds{kVaultRecover};
  if (auto* shakes = GetComponent<ShakeSender>()) shakes->SendEvent(kShakeVault);
  if (vaulted) vaulted->OnColider();
  // Ends the alignment begun by AjustarSeguir above.
  if (game && game->posicionar) game->posicionar->seguir = false;
  Record("vault end");
  Reset();
}

// The copy's glide starts the vault's animation; after the vault's action time the copy leaves
// it, as the owner's character does.
engine::Routine controlador::VaultSeen() {
  Record("vault seen");
  co_await engine::WaitSeconds{kVaultAction};
  // Puts the vault's values back by hand: Reset would also touch the input and joystick, which
  // belong to this client's own player.
  if (anim) anim->SetInt(kAccion, 0);
  fuerzaRootPosition = 1;
}

// The components found in OnCreate and OnStart, such as motor, climb and interact, are not
// registered, apart from anim, which may be set beforehand.
void controlador::Describe(engine::TypeBuilder<controlador>& t) {
  t.Field("posCamEspectador", &controlador::posCamEspectador)
      .Field("ThisPlayerHasFinish", &controlador::ThisPlayerHasFinish)
      .Field("genero", &controlador::genero)
      .Field("cuerpo", &controlador::cuerpo)
      .Field("posFoot", &controlador::posFoot)
      .Field("pivotCam", &controlador::pivotCam)
      .Field("layerGround", &controlador::layerGround)
      .Field("layerObstaculo", &controlador::layerObstaculo)
      .Field("layerPickUp", &controlador::layerPickUp)
      .Field("distanciaAterrizar", &controlador::distanciaAterrizar)
      .Field("useRootPosition", &controlador::useRootPosition)
      .Field("useRootRotation", &controlador::useRootRotation)
      .Field("transmitir", &controlador::transmitir)
      .Field("transmitirLocalPos", &controlador::transmitirLocalPos)
      .Field("forzarCaminar", &controlador::forzarCaminar)
      .Field("conRotacion", &controlador::conRotacion)
      .Field("forceGrounded", &controlador::forceGrounded)
      .Field("mascara", &controlador::mascara)
      .Field("cargando", &controlador::cargando)
      .Field("transmitirRot", &controlador::transmitirRot)
      .Field("transmitirPos", &controlador::transmitirPos)
      .Field("anim", &controlador::anim)
      .Field("canvasName", &controlador::canvasName)
      .Field("Reposo", &controlador::Reposo)
      .Field("parametro", &controlador::parametro);
  t.Method("Reset", &controlador::Reset);
}

}  // namespace cumbre
