/*
 * Runs a timed hold as a per-frame routine and turns a full bar into a claim on the point.
 * SendData decides whether the claim is applied here or sent through the room; either way it ends
 * in Claim, where owner and end_ let only the first one through.
 */
#include "world/Resistir.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void Resistir::Resistiendo() {
  RestartRoutine(kRoutine, IResistiendo());
}

engine::Routine Resistir::IResistiendo() {
  float t = 0;
  float tiempo = 0;
  // With timeToResist at 5, two seconds of frames give t = 0.4. Zero or less skips the loop, which
  // also keeps the division below from dividing by zero.
  while (t < 1 && timeToResist > 0) {
    SetBar(t);
    tiempo += clock().deltaTime();
    t = tiempo / timeToResist;
    co_await engine::WaitFrame{};
  }
  // A full bar is what the player sees when the point is claimed.
  SetBar(1);
  SendData();
}

void Resistir::SetBar(float fill) const {
  if (bar) bar->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

void Resistir::SendData() {
  if (end_ || !owner.empty()) return;
  ManageGame* game = Game();
  if (!game) return;
  if (!SaveLoad::multijugador.get() || game->CantidadDeJugadores() < 2) {
    return InteractuarRpc(game->playerName);
  }
  if (game->dataMultiplayerMine) {
    game->dataMultiplayerMine->PickUp(idPool, idView, engine::net::RpcTarget::AllViaServer);
  }
}

// The first claim to arrive ends the race on this client; later ones find it taken.
void Resistir::Claim(const std::string& user) {
  if (end_ || !owner.empty()) return;
  owner = user;
  // Set before FinishGame goes out, so a handler that claims again is turned away.
  end_ = true;
  context().journal().Record("endurance",
                             {{"what", "finish"}, {"object", object().name()}, {"user", owner}});
  ManageEvent::Emit(&ManageEvent::FinishGame, "FinishGame");
}

void Resistir::Describe(engine::TypeBuilder<Resistir>& t) {
  DescribeBase(t);
  t.Field("timeToResist", &Resistir::timeToResist).Field("bar", &Resistir::bar);
  t.Method("Resistiendo", &Resistir::Resistiendo);
}

}  // namespace cumbre
