/*
 * Turns presses into flags and timed routines, with the controller's state deciding what is
 * accepted. Saltar picks between two coroutines, each of which raises its flag, lights the button,
 * waits and then undoes both through its End method. The run and shoot setters store the accepted
 * value, not the raw press, and light their button from it. Button lights go through Highlight,
 * which finds the pack by id and then the button by key.
 */
#include "player/inputMobile.h"

#include "audio/SoundManager.h"
#include "camera/cam.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterMover.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "player/controlador.h"
#include "player/myJoystick.h"

namespace cumbre {

namespace {

constexpr const char* kJumpKey = "jump";

// The jump sound: at the listener, fixed volume and distances, fully positional.
constexpr float kJumpVolume = 0.3f;
constexpr float kJumpMinDistance = 50;
constexpr float kJumpMaxDistance = 60;
constexpr float kJumpSpatialBlend = 1;

}  // namespace

// The pointer leads into `packBot` itself, so it must not be kept across a change to that vector.
PackBoton* inputMobile::GetPackBot(int id) {
  for (PackBoton& pack : packBot) {
    if (pack.id == id) return &pack;
  }
  return nullptr;
}

void inputMobile::Highlight(int pack, std::string_view key, bool isPress) {
  PackBoton* found = GetPackBot(pack);
  if (!found) return;
  if (const Boton* boton = found->Press(key)) boton->AplicarAlpha(isPress);
}

bool inputMobile::Grounded() const {
  // The mover is looked up on the controller's object, not on this one; with no controller or
  // mover the answer is false, which refuses both kinds of jump.
  if (!control) return false;
  const auto* mover = control->object().GetComponent<engine::CharacterMover>();
  return mover && mover->isGrounded();
}

bool inputMobile::OnTrain() const {
  return control && control->camara && control->camara->isOnTrain;
}

bool inputMobile::InIdleState() const {
  if (!control || !control->anim) return false;
  return control->anim->GetCurrentStateInfo(0).IsName(control->Reposo);
}

bool inputMobile::StickForward() const {
  const auto game = ManageGame::mg.get();
  return game && game->joystick && game->joystick->position1.y > 0;
}

void inputMobile::Saltar() {
  // Set before the checks, so a reader sees the press even while blocked or on the train.
  forceJump = true;
  if (block || OnTrain()) return;
  const bool haciendo = control && control->haciendo;
  const bool obstaculo = control && control->obstaculo;
  if (!jump && Grounded() && !haciendo) {
    // An obstacle ahead turns the press into a vault only when the player is pushing forward or
    // running. Standing still in front of it with the stick at 0 and `run` false still gives a
    // plain jump.
    if (!obstaculo || (!StickForward() && !run)) {
      RestartRoutine("Jump", Jump());
      return;
    }
  }
  // Reached when the plain jump was turned down. For example, with an obstacle ahead, the stick
  // forward and the character grounded, the press goes on to the idle check below; with no
  // obstacle it ends here. Testing both flags keeps a second press from starting a vault while
  // either routine is running.
  if (!obstaculo || !(StickForward() || run) || jumpObstacle || jump || !Grounded()) return;
  // The vault also needs layer 0 of the animator to be in the `Reposo` state and no scripted
  // action under way.
  if (InIdleState() && !haciendo) StartRoutine("JumpObstacle", JumpObstacle());
}

void inputMobile::PlayJumpSound(const char* templateSource) {
  const auto game = ManageGame::mg.get();
  if (!game || !game->sm) return;
  const bool female = control && control->genero == Genero::Female;
  const auto& clips = female ? game->sm->jumpFemale : game->sm->jumpMale;
  game->sm->PlayClipAtPoint({0, 0, 0}, kJumpVolume, kJumpMinDistance, kJumpMaxDistance, clips,
                            templateSource, {}, kJumpSpatialBlend);
}

void inputMobile::EndJump() {
  Highlight(PackBoton::kOnFoot, kJumpKey, false);
  jump = false;
}

void inputMobile::EndJumpObstacle() {
  jumpObstacle = false;
  Highlight(PackBoton::kOnFoot, kJumpKey, false);
}

engine::Routine inputMobile::Jump() {
  // Raised before the first wait, so another press within `kJumpTime` finds it set and is refused.
  jump = true;
  Highlight(PackBoton::kOnFoot, kJumpKey, true);
  if (control && control->anim) control->anim->SetTrigger("jump");
  PlayJumpSound("global");
  co_await engine::WaitSeconds{kJumpTime};
  EndJump();
}

engine::Routine inputMobile::JumpObstacle() {
  jumpObstacle = true;
  Highlight(PackBoton::kOnFoot, kJumpKey, true);
  PlayJumpSound("jugador");
  co_await engine::WaitSeconds{kJumpTime};
  EndJumpObstacle();
}

void inputMobile::PickUp() {
  // Assigns rather than only sets: a press with nothing in reach also drops a request not yet
  // read.
  accion = control && control->interactuar;
}

void inputMobile::PickUpAlpha(bool isPress) {
  // Only the press is refused while blocked; the release still passes, so a button lit before the
  // block can go dark.
  if (isPress && block) return;
  Highlight(PackBoton::kOnFoot, kPickupButton, isPress);
}

void inputMobile::Correr(bool b) {
  const bool cargando = control && control->cargando;
  // Stopping always works, while starting needs no crouch, no heavy load and no block. Code that
  // locks the controls can therefore set `block` first and still call this with false.
  run = b && !crouch && !cargando && !block;
  Highlight(PackBoton::kOnFoot, "run", run);
}

void inputMobile::ShootTurret(bool b) {
  // While blocked, a press is stored and emitted as false, so listeners are told to stop rather
  // than left with the last value.
  shoot = b && !block;
  Highlight(PackBoton::kTurret, "shoot", shoot);
  ManageEvent::Emit(&ManageEvent::ShootTurret, "ShootTurret", shoot);
}

void inputMobile::LeaveTurret() {
  if (block) return;
  ManageEvent::Emit(&ManageEvent::LeaveTurret, "LeaveTurret");
}

void inputMobile::NextCam(bool isPress) {
  Highlight(PackBoton::kTurret, "nextCam", isPress);
}

void inputMobile::SaveLocation(bool isPress) {
  Highlight(PackBoton::kOnFoot, "savepoint", isPress);
}

void inputMobile::LoadLocation(bool isPress) {
  Highlight(PackBoton::kOnFoot, "loadpoint", isPress);
}

void inputMobile::SetActivePack(bool disableOthers, int idPack) {
  for (const PackBoton& pack : packBot) {
    const bool wanted = pack.id == idPack;
    // Without `disableOthers` the remaining packs keep their current visibility, so a pack can be
    // shown on top of them.
    if (!wanted && !disableOthers) continue;
    for (const Boton& boton : pack.botones) boton.SetVisible(wanted);
  }
}

void inputMobile::OnStart() {
  const auto game = ManageGame::mg.get();
  if (game && game->jugador) control = game->jugador->GetComponent<controlador>();
}

void inputMobile::Tick() {
  const auto& input = engine::Input::Of(context());
  if (input.isPhone()) return;
  // Runs each tick off the phone, so `run` follows the key: a crouch begun while R is held cancels
  // the run at the next tick, and ending it resumes the run.
  Correr(input.GetKey("r"));
  if (input.GetKeyDown("space")) Saltar();
}

void inputMobile::OnDeactivate() {
  // A `jump` left true would make Saltar turn down every later press, since the routine that
  // clears it is gone.
  if (jump) EndJump();
  if (jumpObstacle) EndJumpObstacle();
}

void inputMobile::Describe(engine::TypeBuilder<inputMobile>& t) {
  t.Field("shoot", &inputMobile::shoot)
      .Field("run", &inputMobile::run)
      .Field("crouch", &inputMobile::crouch)
      .Field("jump", &inputMobile::jump)
      .Field("jumpObstacle", &inputMobile::jumpObstacle)
      .Field("block", &inputMobile::block)
      .Field("blockCrouch", &inputMobile::blockCrouch)
      .Field("presionado", &inputMobile::presionado)
      .Field("lookback", &inputMobile::lookback)
      .Field("accion", &inputMobile::accion)
      .Field("forceJump", &inputMobile::forceJump)
      .Field("msmCrouch", &inputMobile::msmCrouch)
      .Field("packBot", &inputMobile::packBot)
      .Method("Saltar", &inputMobile::Saltar)
      .Method("PickUp", &inputMobile::PickUp)
      .Method("PickUpAlpha", &inputMobile::PickUpAlpha)
      .Method("Correr", &inputMobile::Correr)
      .Method("ShootTurret", &inputMobile::ShootTurret)
      .Method("LeaveTurret", &inputMobile::LeaveTurret)
      .Method("NextCam", &inputMobile::NextCam)
      .Method("SaveLocation", &inputMobile::SaveLocation)
      .Method("LoadLocation", &inputMobile::LoadLocation);
}

}  // namespace cumbre
