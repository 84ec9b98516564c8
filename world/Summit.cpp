/*
 * Handles a use of the summit and the scene's calls for the panel and the dance. A use is
 * announced to the other clients, where InteractuarRpcClone finds the user's character by nickname
 * and asks its SummitFlight to leave. The panel and the dance work only on local state and send
 * nothing to the room themselves.
 */
#include "world/Summit.h"

#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "frame/Cronometro.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

constexpr int kSecondsPerMinute = 60;

}  // namespace

void Summit::Interactuar() {
  ManageGame* game = Game();
  if (!game) return;
  const bool online = SaveLoad::multijugador.get() && game->CantidadDeJugadores() >= 1;
  if (online && game->dataMultiplayerMine) {
    // Sent to the others only, because the user's own client makes its call directly below.
    game->dataMultiplayerMine->PickUp(idPool, idView, engine::net::RpcTarget::Others);
  }
  InteractuarRpc(game->playerName);
}

// Another player used the summit: its character flies off here.
void Summit::InteractuarRpcClone(const std::string& user) {
  const ManageGame* game = Game();
  engine::Transform* character = game ? game->GetPlayerByName(user) : nullptr;
  SummitFlight* flight = character ? character->object().GetComponent<SummitFlight>() : nullptr;
  // Journaled only when the flight really starts; a missing character, one without SummitFlight or
  // a refused FlyOff leaves no entry.
  if (!flight || !flight->FlyOff()) return;
  context().journal().Record("summit",
                             {{"what", "fly off"}, {"object", object().name()}, {"user", user}});
}

void Summit::ShowStadistic() {
  const ManageGame* game = Game();
  const int seconds = game && game->cronometro ? game->cronometro->segundo : 0;
  // Integer division drops the remainder: 59 seconds show 0 and 185 show 3. Without a stopwatch
  // the text is 0.
  if (minuteText) minuteText->SetText(std::to_string(seconds / kSecondsPerMinute));
  if (rootMsm) rootMsm->SetActive(true);
}

void Summit::Dancing() {
  const ManageGame* game = Game();
  engine::Animator* anim =
      game && game->jugador ? game->jugador->GetComponent<engine::Animator>() : nullptr;
  if (anim) anim->SetInt(kAccion, idAnimDancing);
}

void Summit::Describe(engine::TypeBuilder<Summit>& t) {
  DescribeBase(t);
  t.Field("rootMsm", &Summit::rootMsm)
      .Field("minuteText", &Summit::minuteText)
      .Field("idAnimDancing", &Summit::idAnimDancing);
  t.Method("ShowStadistic", &Summit::ShowStadistic).Method("Dancing", &Summit::Dancing);
}

}  // namespace cumbre
