/*
 * Seats one player at the turret and puts that player back afterwards. Interactuar freezes the
 * controls and asks through SendData; the answer is InteractuarRpc for the user and
 * InteractuarRpcClone for a copy of somebody else's use. Accion starts the sequence that leads to
 * StartUseTorret, after which Tick holds the player on the seat. Leaving has two halves: Leave
 * silences the gun and starts the exit sequence, then BackToBody restores the player and sends the
 * release. The owner string is the lock throughout, and ActiveObj clears it.
 */
#include "train/ManageTurret.h"

#include "camera/cam.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "frame/Eventos.h"
#include "frame/Idioma.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Notice.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"
#include "frame/playerHealth.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"
#include "train/camTurret.h"
#include "train/shootTurret.h"

namespace cumbre {

namespace {

constexpr int kTurretPack = 2;
constexpr int kWalkPack = 1;

// The single-player user: never empty, so a taken turret never reads as free.
std::string LocalName(const ManageGame* game) {
  if (game && !game->playerName.empty()) return game->playerName;
  return std::string(ManageGame::kOfflineName);
}

void Run(const engine::Ref<Eventos>& sequence) {
  if (sequence) sequence->Accion();
}

}  // namespace

// Without a local player at this point control stays null, and the steps that use it are skipped.
void ManageTurret::OnStart() {
  ManageGame* game = Game();
  if (game && game->jugador) {
    control = engine::Ref<controlador>(game->jugador->GetComponent<controlador>());
  }
  originalLayer = object().layer();
}

// ---- taking it ----

void ManageTurret::Interactuar() {
  // Covers both the wait for an answer and the time in the seat, since only ActiveObj or a refusal
  // lowers the flag.
  if (recogiendo) return;
  if (!owner.empty()) return ShowInUse();
  SetControls(false);
  SendData(true);
}

// Holds the player still (true) while a use is asked for, or gives the controls back.
void ManageTurret::SetControls(bool free) {
  ManageGame* game = Game();
  if (!game) return;
  // With free true the joystick unlocks and both block and haciendo drop; with false all three go
  // the other way.
  if (game->joystick) free ? game->joystick->Unlock() : game->joystick->Lock();
  if (game->inputMobile) game->inputMobile->block = !free;
  if (control) control->haciendo = !free;
}

void ManageTurret::SendData(bool take) {
  ManageGame* game = Game();
  PlayerReplication* replication = game ? game->dataMultiplayerMine.get() : nullptr;
  if (take) {
    // Marked before the request goes out, so a second press cannot send another. ActiveObj undoes
    // both the flag and the layer.
    recogiendo = true;
    object().SetLayer(0);
  }
  if (!SaveLoad::multijugador.get()) {
    // In single-player there is no room to answer, so the result is applied at once.
    take ? InteractuarRpc(LocalName(game)) : LeaveRpc(false);
    return;
  }
  if (!replication) {
    engine::log::Warn("'{}': no local character to tell the room through; the turret stays {}",
                      object().name(), take ? "free" : "taken");
    if (take) ActiveObj();
    return;
  }
  take ? replication->PickUp(idPool, idView, rpcTarget)
       : replication->LeaveObj(idPool, idView, false, rpcTarget);
}

void ManageTurret::InteractuarRpc(const std::string& user) {
  OwnerPlayer = {};
  // Another user was recorded first: the freeze made by Interactuar is lifted, and the layer is
  // left alone until the holder's release restores it.
  if (!owner.empty()) {
    ShowInUse();
    SetControls(true);
    recogiendo = false;
    return;
  }
  if (SaveLoad::multijugador.get() && shootTurret && shootTurret->pv) {
    // Online, the gun's network view is requested for this client, whose player is about to drive
    // it.
    shootTurret->pv->RequestOwnership();
  }
  if (shootTurret) shootTurret->isClone = false;
  owner = user;
  Accion();
}

void ManageTurret::InteractuarRpcClone(const std::string& user) {
  OwnerPlayer = {};
  // The first recorded user is kept, so a late use changes neither the name nor the gun's state.
  if (!owner.empty()) return;
  if (shootTurret) {
    shootTurret->isClone = true;
    shootTurret->bloqueado = false;
  }
  // Recorded before the character is looked up, so the turret reads as taken even when that
  // character cannot be found; only the hands on the handles are then left out.
  owner = user;
  ManageGame* game = Game();
  engine::Transform* player = game ? game->GetPlayerByName(user) : nullptr;
  if (!player) return;
  OwnerPlayer = engine::Ref<engine::Transform>(player);
  if (auto* hands = player->object().GetComponent<handleIk>()) hands->SetIk(ikControl);
}

void ManageTurret::Accion() {
  if (control) control->haciendo = true;
  Run(StartUse);
}

void ManageTurret::StartUseTorret() {
  EnableColliders(false);
  if (shootTurret) shootTurret->bloqueado = false;
  ManageGame* game = Game();
  if (control && control->camara) control->camara->freeCam = true;
  Seat();
  if (control && control->cuerpo) control->cuerpo->SetEnabled(false);
  if (control && control->camara && posCam) {
    engine::Transform& camera = control->camara->transform();
    // Parenting without keeping the world pose and then zeroing the local one puts the camera
    // exactly on the mount, where it follows the turret.
    camera.SetParent(posCam.get(), false);
    camera.SetLocalPosition({0, 0, 0});
    camera.SetLocalRotation(engine::kIdentity);
  }
  if (game && game->inputMobile) {
    game->inputMobile->Correr(false);
    game->inputMobile->SetActivePack(true, kTurretPack);
    // Lifts the block set when the use was requested, so the turret's buttons respond; the
    // joystick stays locked.
    game->inputMobile->block = false;
  }
  if (game && game->joystick) game->joystick->Lock();
  if (game && game->ph) game->ph->forceDamage = true;
  Listen(true);
  // From here on Tick seats the player again every frame, which keeps them in place while the
  // train moves.
  isUseTurret = true;
}

// The seated player takes the seat's heading and place, keeping its own pitch and height.
void ManageTurret::Seat() const {
  ManageGame* game = Game();
  if (!game || !game->jugador || !posPlayer) return;
  engine::Transform& player = game->jugador->transform();
  const engine::Vec3 euler = player.eulerAngles();
  // Only the yaw comes from the seat, and roll is flattened. A player at (10, 80, 3) on a seat
  // with yaw 200 ends at (10, 200, 0).
  const engine::Quat heading = engine::FromEuler({euler.x, posPlayer->eulerAngles().y, 0});
  const engine::Vec3 seat = posPlayer->position();
  const engine::Vec3 at{seat.x, player.position().y, seat.z};
  // The body and the transform get the same pose, so physics and the visible object do not
  // disagree about where the player is.
  if (auto* body = game->jugador->GetComponent<engine::Rigidbody>()) {
    body->SetRotation(heading);
    body->SetPosition(at);
  }
  player.SetPositionAndRotation(at, heading);
}

void ManageTurret::Tick() {
  if (isUseTurret) Seat();
}

// ---- leaving it ----

void ManageTurret::Listen(bool on) {
  // Each listener added on sitting down must be removed on leaving, or the fire button would go on
  // driving the gun. Both branches therefore have to list the same events.
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  if (on) {
    if (shootTurret) hub->ShootTurret.AddListener(shootTurret.get(), &shootTurret::CatchShoot);
    hub->LeaveTurret.AddListener(this, &ManageTurret::Leave);
    hub->PlayerIsDead.AddListener(this, &ManageTurret::CatchDead);
    return;
  }
  if (shootTurret) hub->ShootTurret.RemoveListener(shootTurret.get(), &shootTurret::CatchShoot);
  hub->LeaveTurret.RemoveListener(this, &ManageTurret::Leave);
  hub->PlayerIsDead.RemoveListener(this, &ManageTurret::CatchDead);
}

// First half of leaving. The player stays hidden and seated, because isUseTurret is still set, and
// input stays blocked until BackToBody.
void ManageTurret::Leave() {
  EnableColliders(true);
  if (camTurret) camTurret->bloqueado = true;
  if (shootTurret) shootTurret->bloqueado = true;
  Listen(false);
  Run(LeaveTurret);
  ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->block = true;
  if (game && game->ph) game->ph->forceDamage = false;
}

void ManageTurret::BackToBody() {
  ManageGame* game = Game();
  if (control && control->cuerpo) control->cuerpo->SetEnabled(true);
  if (control && control->camara) control->camara->freeCam = false;
  if (game && game->inputMobile) {
    game->inputMobile->SetActivePack(true, kWalkPack);
    game->inputMobile->Correr(false);
  }
  // Cleared before the character is reset, so Tick no longer pulls the player back to the seat.
  isUseTurret = false;
  // Death keeps the input blocked and skips the reset, but the turret is still released below.
  const bool alive = !(game && game->ph && game->ph->muerto);
  if (alive && control) control->Reset();
  if (alive && game && game->inputMobile) game->inputMobile->block = false;
  SendData(false);
  if (camTurret && camTurret->pivot) camTurret->pivot->SetLocalRotation(engine::kIdentity);
}

void ManageTurret::CatchDead() {
  ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->ShootTurret(false);
  ReleaseOwnerHands();
  // Death leaves by pressing the cancel button in code, so it takes whatever path that button is
  // wired to.
  if (cancel) cancel->Click();
}

void ManageTurret::ReleaseOwnerHands() {
  // OwnerPlayer is set only for another player's use, so on the user's own client there is nothing
  // to let go.
  if (!OwnerPlayer) return;
  if (auto* hands = OwnerPlayer->object().GetComponent<handleIk>()) hands->LeaveIk();
  OwnerPlayer = {};
}

void ManageTurret::LeaveRpc(bool /*wasComplete*/) {
  ReleaseOwnerHands();
  ActiveObj();
}

void ManageTurret::PlayerLeft(const std::string& playerName) {
  // Frees the turret when its user drops out; the empty test keeps an empty name from matching a
  // free turret.
  if (!owner.empty() && owner == playerName) LeaveRpc(false);
}

void ManageTurret::ActiveObj() {
  owner.clear();
  object().SetLayer(originalLayer);
  object().SetActive(true);
  recogiendo = false;
}

void ManageTurret::EnableColliders(bool on) {
  for (const engine::Ref<engine::Collider>& c : obj) {
    if (c) c->SetEnabled(on);
  }
}

void ManageTurret::ShowInUse() const {
  ManageGame* game = Game();
  const std::string& text = Localized(msm);
  if (!game || owner.empty() || text.empty()) return;
  engine::Ref<engine::Object> line;
  game->ShowText(line, Notice(owner, text), kInUseSeconds, false);
}

void ManageTurret::Describe(engine::TypeBuilder<ManageTurret>& t) {
  DescribeBase(t);
  t.Field("posCam", &ManageTurret::posCam)
      .Field("posPlayer", &ManageTurret::posPlayer)
      .Field("obj", &ManageTurret::obj)
      .Field("msm", &ManageTurret::msm)
      .Field("rpcTarget", &ManageTurret::rpcTarget)
      .Field("StartUse", &ManageTurret::StartUse)
      .Field("LeaveTurret", &ManageTurret::LeaveTurret)
      .Field("camTurret", &ManageTurret::camTurret)
      .Field("shootTurret", &ManageTurret::shootTurret)
      .Field("cancel", &ManageTurret::cancel)
      .Field("ikControl", &ManageTurret::ikControl);
  // Scene sequences reach these methods by their registered names, so renaming a string here
  // breaks the scene's calls.
  t.Method("StartUseTorret", &ManageTurret::StartUseTorret)
      .Method("BackToBody", &ManageTurret::BackToBody)
      .Method("Leave", &ManageTurret::Leave);
}

}  // namespace cumbre
