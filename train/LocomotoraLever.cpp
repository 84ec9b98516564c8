/*
 * Carries a pull from the local player to the lever's event and back to a free lever. Interactuar
 * refuses a busy lever, then SendData marks it and either calls InteractuarRpc directly, offline,
 * or asks the local character's PickUp to send it. InteractuarRpc names the owner and Accion runs
 * the event, after which Free clears the owner, the flag and the layer change together.
 */
#include "train/LocomotoraLever.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void LocomotoraLever::OnStart() {
  // Kept so that Free can undo SendData's move to layer 0; it has to be read before the first
  // pull.
  originalLaver = object().layer();
}

void LocomotoraLever::Interactuar() {
  if (interactuando || !owner.empty()) return;
  SendData(true);
}

void LocomotoraLever::SendData(bool inFlight) {
  interactuando = inFlight;
  object().SetLayer(0);
  if (!SaveLoad::multijugador.get()) return InteractuarRpc(SaveLoad::nombre.get());
  ManageGame* game = Game();
  if (game && game->dataMultiplayerMine) {
    return game->dataMultiplayerMine->PickUp(idPool, idView, rpcTarget);
  }
  engine::log::Warn("'{}': no local character to pull it through; the lever stays free",
                    object().name());
  // Nothing was sent, so no reply would come to clear the flag and layer set above.
  Free();
}

void LocomotoraLever::InteractuarRpc(const std::string& user) {
  if (!owner.empty()) {
    // A pull that finds an owner is dropped, but the in-flight flag must still fall or Interactuar
    // would go on refusing.
    interactuando = false;
    return;
  }
  owner = user;
  Accion();
  const ManageGame* game = Game();
  // Accion has already freed the lever here, so StartGame listeners find it without an owner.
  if (game && game->startGame == 0) ManageEvent::Emit(&ManageEvent::StartGame, "StartGame");
}

void LocomotoraLever::InteractuarRpcClone(const std::string& user) {
  if (owner.empty()) InteractuarRpc(user);
}

void LocomotoraLever::Accion() {
  // Recorded before Free, which clears the owner this entry names.
  context().journal().Record(
      "train", {{"what", "lever pulled"}, {"object", object().name()}, {"user", owner}});
  Evento.Invoke();
  Free();
}

void LocomotoraLever::PlayerLeft(const std::string& playerName) {
  if (!owner.empty() && owner == playerName) Free();
}

void LocomotoraLever::Free() {
  owner.clear();
  object().SetLayer(originalLaver);
  interactuando = false;
}

void LocomotoraLever::Describe(engine::TypeBuilder<LocomotoraLever>& t) {
  DescribeBase(t);
  t.Field("interactuando", &LocomotoraLever::interactuando)
      .Field("rpcTarget", &LocomotoraLever::rpcTarget)
      .Field("Evento", &LocomotoraLever::Evento)
      .Field("originalLaver", &LocomotoraLever::originalLaver);
  t.Method("Accion", &LocomotoraLever::Accion);
}

}  // namespace cumbre
