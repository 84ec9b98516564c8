/*
 * Keeps a carrier's rider list in step with boarding reports. Report sends the local player's
 * change through the room or applies it directly; Change then checks the amount, parents other
 * players' copies, updates the list and, when nobody is left, starts the wait for the empty event.
 * The list and event belong to the carrier, so the book itself holds only the record of dropped
 * calls.
 */
#include "world/RiderBook.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/net/Protocol.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"

namespace cumbre {

namespace {

constexpr const char* kCheckPlayer = "CheckPlayer";
constexpr const char* kRestore = "RestaurarTransmision";

PlayerReplication* ReplicationOf(const std::string& name) {
  const ManageGame* game = Game();
  engine::Transform* character = game ? game->GetPlayerByName(name) : nullptr;
  return character ? character->object().GetComponent<PlayerReplication>() : nullptr;
}

// The name is taken by value because the routine outlives the call that started it, and the
// character is looked up after the wait since it may be gone by then.
engine::Routine RestaurarTransmision(std::string name, float seconds) {
  co_await engine::WaitSeconds{seconds};
  if (PlayerReplication* rider = ReplicationOf(name)) rider->SetTransmitirLocalPos(true);
}

// The carrier's players and event live as long as its object, which owns the routine.
engine::Routine CheckPlayer(const std::vector<std::string>& players, engine::Event<>& empty,
                            float seconds) {
  co_await engine::WaitSeconds{seconds};
  // Looked at again after the wait: somebody who boarded meanwhile keeps the event from firing.
  if (players.empty()) empty.Invoke();
}

}  // namespace

void RiderBook::Report(const Carrier& carrier, int amount) {
  ManageGame* game = Game();
  if (!game) return;
  if (!carrier.online || !game->dataMultiplayerMine)
    return Change(carrier, amount, game->playerName);
  game->dataMultiplayerMine->SetIntValue(carrier.object.idPool, carrier.object.idView, amount,
                                         engine::net::RpcTarget::AllViaServer);
}

void RiderBook::Change(const Carrier& carrier, int amount, const std::string& namePlayer) {
  // The amount can come from another client, so anything outside -1 to 1 is dropped before it
  // touches the list or a character.
  if (amount < -1 || amount > 1) {
    return dropped_.Drop(carrier.object.object().name(), "IntValueRpc", namePlayer,
                         fmt::format("with {} riders instead of -1, 0 or 1", amount));
  }
  const ManageGame* game = Game();
  const bool own = game && namePlayer == game->playerName;
  // The user's own character is not parented here; only copies of other players are.
  if (amount != 0 && carrier.online && !own) Attach(carrier, namePlayer, amount);
  if (amount != 0) Update(carrier, amount, namePlayer);
  if (amount != 0 && carrier.online && own && game->dataMultiplayerMine) {
    game->dataMultiplayerMine->SetStreamLocalPos(amount > 0);
  }
  // An amount of 0 gets here too, changing no rider but restarting the wait if the list is empty.
  if (carrier.players.empty()) {
    carrier.object.RestartRoutine(
        kCheckPlayer, CheckPlayer(carrier.players, carrier.empty, carrier.emptySeconds));
  }
}

void RiderBook::Attach(const Carrier& carrier, const std::string& name, int amount) {
  PlayerReplication* rider = ReplicationOf(name);
  if (!rider) return;
  rider->transform().SetParent(amount > 0 ? carrier.root : nullptr);
  rider->SetTransmitirLocalPos(false);
  rider->SetStreamLocalPos(amount > 0);
  carrier.object.StartRoutine(kRestore, RestaurarTransmision(name, kRestoreSeconds));
}

void RiderBook::Update(const Carrier& carrier, int amount, const std::string& name) {
  std::vector<std::string>& players = carrier.players;
  auto it = std::find(players.begin(), players.end(), name);
  // Repeats leave the list alone: a second +1 finds the name present and a second -1 finds nothing
  // to erase, though both are still journaled.
  if (amount < 0 && it != players.end()) players.erase(it);
  if (amount > 0 && it == players.end()) players.push_back(name);
  carrier.object.context().journal().Record(carrier.journalKind,
                                            {{"what", amount > 0 ? "rider on" : "rider off"},
                                             {"object", carrier.object.object().name()},
                                             {"player", name}});
}

}  // namespace cumbre
