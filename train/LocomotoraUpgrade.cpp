/*
 * Runs the train's upgrade station: who holds it, how scrap becomes level fill, and how strikes
 * drain the health level. A use goes from Interactuar through SendData to InteractuarRpc, which
 * records the user in owner and opens the panel; Close sends the release and returns the controls.
 * A spend goes from SetUpdate to CatchInt, directly or by way of the room and IntValue. The owner
 * string acts as the lock: empty means free, and a spend told by the room counts only when its
 * sender matches.
 */
#include "train/LocomotoraUpgrade.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/Protocol.h"
#include "engine/platform/SplineLocomotive.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/DataBaseInventory.h"
#include "frame/Idioma.h"
#include "frame/ManageGame.h"
#include "frame/Notice.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"
#include "frame/playerHealth.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"
#include "world/Inventario.h"

namespace cumbre {

using engine::net::RpcTarget;

// The base speed is read before UpdateData because Apply works from maxSpeed; while that is still
// 0, a speed level would set the locomotive's maximum to 0.
void LocomotoraUpgrade::OnStart() {
  if (baseLocomotive) maxSpeed = baseLocomotive->MaxSpeed();
  originalLayer = object().layer();
  UpdateData();
}

void LocomotoraUpgrade::Tick() {
  if (baseLocomotive) SplineProgress = baseLocomotive->progress();
}

controlador* LocomotoraUpgrade::Control() const {
  const ManageGame* game = Game();
  return game && game->jugador ? game->jugador->GetComponent<controlador>() : nullptr;
}

const Item* LocomotoraUpgrade::Scrap() const {
  ManageGame* game = Game();
  return game && game->dataBaseIv ? game->dataBaseIv->GetObjFromList(kScrapId) : nullptr;
}

// A true result also guarantees that the game manager and dataMultiplayerMine exist, which is why
// SendData and SetUpdate use them afterwards without a check.
bool LocomotoraUpgrade::UseRoom() const {
  const ManageGame* game = Game();
  return SaveLoad::multijugador.get() && game && game->CantidadDeJugadores() >= 2 &&
         game->dataMultiplayerMine;
}

// The first level with the id wins and an unknown id gives null. The pointer refers into
// trainLevel, so it must not be kept across a change to that vector.
TrainLevel* LocomotoraUpgrade::Level(int id) {
  auto it = std::find_if(trainLevel.begin(), trainLevel.end(),
                         [id](const TrainLevel& l) { return l.id == id; });
  return it == trainLevel.end() ? nullptr : &*it;
}

// ---- using the station ----

void LocomotoraUpgrade::Interactuar() {
  // The flag stays up from the request until the release, so pressing again while waiting or while
  // holding the station does nothing.
  if (interactuando) return;
  if (!owner.empty()) return ShowInUse();
  ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->block = true;
  if (controlador* c = Control()) c->haciendo = true;
  SendData(true);
}

void LocomotoraUpgrade::SendData(bool inUse) {
  interactuando = inUse;
  ManageGame* game = Game();
  // Free puts the original layer back when the station is released.
  if (inUse) object().SetLayer(0);
  if (!UseRoom()) {
    if (!inUse) return LeaveRpc(false);
    return InteractuarRpc(game ? game->playerName : std::string());
  }
  if (inUse) return game->dataMultiplayerMine->PickUp(idPool, idView, RpcTarget::AllViaServer);
  game->dataMultiplayerMine->LeaveObj(idPool, idView, false, RpcTarget::AllViaServer);
}

// Settles the local player's request. The first use to arrive takes the station; if another
// player's name is already recorded, the local player gets the notice and the controls back, while
// the layer stays changed because the station really is taken.
void LocomotoraUpgrade::InteractuarRpc(const std::string& user) {
  if (owner.empty()) {
    owner = user;
    return Accion();
  }
  // Somebody else's use reached the room first.
  ShowInUse();
  FreeControls();
  interactuando = false;
}

// Records the holder without opening the panel. A name already there is kept, so a later use
// cannot displace the first.
void LocomotoraUpgrade::InteractuarRpcClone(const std::string& user) {
  if (owner.empty()) owner = user;
}

void LocomotoraUpgrade::Accion() {
  UpdateData();
  ShowButtons(false);
  ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->Correr(false);
  if (UIPanel) UIPanel->object().SetActive(true);
  context().journal().Record(
      "train", {{"what", "station open"}, {"object", object().name()}, {"user", owner}});
}

void LocomotoraUpgrade::Close() {
  SendData(false);
  if (UIPanel) UIPanel->object().SetActive(false);
  ManageGame* game = Game();
  // A dead player still releases the station and loses the panel, but the controls are not handed
  // back here.
  if (game && game->ph && game->ph->muerto) return;
  FreeControls();
  if (game && game->inputMobile) game->inputMobile->Correr(false);
  if (controlador* c = Control()) c->Reset();
}

// The joystick, the action buttons and the HUD buttons back to the player.
void LocomotoraUpgrade::FreeControls() const {
  ShowButtons(true);
  ManageGame* game = Game();
  if (game && game->joystick) game->joystick->Unlock();
  if (game && game->inputMobile) game->inputMobile->block = false;
  if (controlador* c = Control()) c->haciendo = false;
}

void LocomotoraUpgrade::LeaveRpc(bool /*wasComplete*/) {
  Free();
}

void LocomotoraUpgrade::PlayerLeft(const std::string& playerName) {
  // Without this a holder who drops out would keep the station locked. The empty test stops an
  // empty name from matching a free station.
  if (!owner.empty() && owner == playerName) Free();
}

void LocomotoraUpgrade::Free() {
  owner.clear();
  object().SetLayer(originalLayer);
  object().SetActive(true);
  interactuando = false;
}

void LocomotoraUpgrade::ShowInUse() const {
  if (msm.empty() || owner.empty()) return;
  ManageGame* game = Game();
  if (!game) return;
  engine::Ref<engine::Object> line;
  game->ShowText(line, Notice(owner, Localized(msm)), kInUseSeconds, false);
}

void LocomotoraUpgrade::ShowButtons(bool shown) const {
  for (const auto& b : botones) {
    if (b) b->object().SetActive(shown);
  }
}

void LocomotoraUpgrade::ShowScrap() const {
  const Item* scrap = Scrap();
  if (scrapCount) scrapCount->SetText(std::to_string(scrap ? scrap->amount : 0));
}

// ---- spending scrap ----

void LocomotoraUpgrade::SetUpdate(int id) {
  ManageGame* game = Game();
  TrainLevel* level = Level(id);
  const Item* scrap = Scrap();
  if (!game || !game->iv || !level || !scrap || scrap->amount < 1 || level->LevelComplete()) return;
  // The amount is read again through the same item after UsedItem, and only a drop proves that the
  // scrap was taken. With 3 held, a reading of 3 afterwards leaves the level alone.
  const int held = scrap->amount;
  game->iv->UsedItem(kScrapId);
  if (scrap->amount >= held) {
    engine::log::Warn("'{}': the inventory gave no scrap for level {}; nothing is spent",
                      object().name(), id);
    return;
  }
  context().journal().Record("train",
                             {{"what", "scrap spent"}, {"level", id}, {"scrap", scrap->amount}});
  ShowScrap();
  if (!UseRoom()) return CatchInt(id);
  game->dataMultiplayerMine->SetIntValue(idPool, idView, id, RpcTarget::AllViaServer);
}

void LocomotoraUpgrade::IntValue(int amount, const std::string& sender) {
  // The empty test matters because, with nobody at the station, an empty sender would otherwise
  // equal the empty owner.
  if (owner.empty() || sender != owner) {
    return dropped_.Drop(object().name(), "IntValueRpc", sender,
                         "from a player who does not hold the station");
  }
  CatchInt(amount);
}

void LocomotoraUpgrade::CatchInt(int id) {
  TrainLevel* level = Level(id);
  if (!level) return;
  float status = 0;
  level->PlusAmount(1, status);
  const ManageGame* game = Game();
  // The level displays are drawn against the local player's scrap, so online only the holder's
  // client refreshes them. Every client still goes on to Apply.
  const bool mine = !SaveLoad::multijugador.get() || (game && owner == game->playerName);
  if (mine) {
    const Item* scrap = Scrap();
    for (const TrainLevel& l : trainLevel) l.UpdateData(scrap);
  }
  Apply(*level, status);
  context().journal().Record(
      "train", {{"what", "level up"}, {"level", id}, {"amount", level->actualAmount}});
}

void LocomotoraUpgrade::UpdateData() {
  ShowScrap();
  const Item* scrap = Scrap();
  for (TrainLevel& level : trainLevel) {
    float status = 0;
    // Adding 0 spends nothing; the call is made for the status it reports.
    level.PlusAmount(0, status);
    level.UpdateData(scrap);
    Apply(level, status);
  }
}

void LocomotoraUpgrade::Apply(const TrainLevel& level, float status) {
  switch (level.id) {
    case kArmourLevel:
      armadura = status;
      break;
    case kSpeedLevel:
      // Always computed from the starting speed, so applying a level repeatedly does not compound.
      // With a base of 30, a status of 0.5 gives 30 + 30 * 0.5 / 1.5 = 40, and a full level gives
      // 50.
      if (baseLocomotive) baseLocomotive->SetMaxSpeed(maxSpeed + maxSpeed * status / kSpeedDivisor);
      break;
    case kHealthLevel:
      if (TrainHealth) TrainHealth->SetFillAmount(status);
      break;
    default:
      break;
  }
}

// ---- strikes ----

void LocomotoraUpgrade::DamageTrain(float damage) {
  // NaN fails every comparison, so it needs the finite test to be kept out of the fill; a negative
  // strike would refill the health.
  if (!std::isfinite(damage) || damage < 0) {
    engine::log::Warn("'{}': a strike of {} on the train is not a strike; it is dropped",
                      object().name(), damage);
    return;
  }
  TrainLevel* health = Level(kHealthLevel);
  if (!health) return;
  // The clamp means armour up to 0.2 absorbs nothing, and full armour still lets a fifth through.
  // A strike of 10 at armour 0.5 drains 10 * 0.01 * 0.7 = 0.07 of the bar.
  const float drain = damage * 0.01f * std::clamp(1.2f - armadura, 0.0f, 1.0f);
  health->SetFill(health->fill() - drain);
  if (TrainHealth) TrainHealth->SetFillAmount(health->fill());
  context().journal().Record(
      "train", {{"what", "train struck"}, {"damage", damage}, {"health", health->fill()}});
  ManageGame* game = Game();
  if (game && game->ph && game->ph->isOnTrain) {
    // The rider's share comes from the raw damage, not from what the armour let through: a strike
    // of 15 costs the rider 10.
    game->ph->Damage(damage / kRiderDivisor, engine::Vec3{0, 0, 0});
  }
}

void LocomotoraUpgrade::Describe(engine::TypeBuilder<LocomotoraUpgrade>& t) {
  DescribeBase(t);
  t.Field("baseLocomotive", &LocomotoraUpgrade::baseLocomotive)
      .Field("TrainHealth", &LocomotoraUpgrade::TrainHealth)
      .Field("scrapCount", &LocomotoraUpgrade::scrapCount)
      .Field("botones", &LocomotoraUpgrade::botones)
      .Field("msm", &LocomotoraUpgrade::msm)
      .Field("trainLevel", &LocomotoraUpgrade::trainLevel)
      .Field("UIPanel", &LocomotoraUpgrade::UIPanel)
      .Field("armadura", &LocomotoraUpgrade::armadura);
  t.Method("SetUpdate", &LocomotoraUpgrade::SetUpdate)
      .Method("Close", &LocomotoraUpgrade::Close)
      .Method("DamageTrain", &LocomotoraUpgrade::DamageTrain);
}

}  // namespace cumbre
