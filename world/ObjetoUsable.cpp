/*
 * Turns a press into a use that every client applies for itself. Interactuar acts directly in
 * single-player and otherwise sends the pool and view ids through the local player's replication
 * component; both receiving calls end in Use, which alone changes the ownership state.
 */
#include "world/ObjetoUsable.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void ObjetoUsable::Interactuar() {
  if (!Free()) return;
  ManageGame* game = ManageGame::mg.get().get();
  if (!game) return;
  if (!SaveLoad::multijugador.get()) {
    InteractuarRpc(game->playerName);
    return;
  }
  if (game->dataMultiplayerMine) game->dataMultiplayerMine->PickUp(idPool, idView, rpcTarget);
}

void ObjetoUsable::InteractuarRpc(const std::string& user) {
  Use(user);
}

void ObjetoUsable::InteractuarRpcClone(const std::string& user) {
  Use(user);
}

void ObjetoUsable::Use(const std::string& user) {
  // Checked again because presses can cross: if two players press a free single-use object, both
  // requests go out, the first to arrive takes it and the second is only journaled.
  if (!Free()) {
    Record("object taken", user);
    return;
  }
  owner = user;
  ++usos;
  // Journaled before a reusable object is released, so the entry still names the user as owner.
  Record("object used", user);
  if (reutilizable) {
    owner.clear();
  } else {
    wasUsed = true;
  }
}

// A reusable object in use when its user leaves is free again.
void ObjetoUsable::PlayerLeft(const std::string& playerName) {
  if (reutilizable && owner == playerName) owner.clear();
}

void ObjetoUsable::Record(const char* what, const std::string& user) const {
  context().journal().Record("world", {{"what", what},
                                       {"object", object().name()},
                                       {"user", user},
                                       {"owner", owner},
                                       {"idPool", idPool},
                                       {"idView", idView}});
}

void ObjetoUsable::Describe(engine::TypeBuilder<ObjetoUsable>& t) {
  DescribeBase(t);
  t.Field("reutilizable", &ObjetoUsable::reutilizable).Field("rpcTarget", &ObjetoUsable::rpcTarget);
}

}  // namespace cumbre
