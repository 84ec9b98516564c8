/*
 * Turns scene calls into hub events, each let through only while the game manager's state allows
 * it, so without a game manager neither is raised.
 */
#include "multiplayer/RaceGate.h"

#include "engine/core/Registry.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"

namespace cumbre {

void RaceGate::Abrir() {
  const ManageGame* game = Game();
  if (game && game->startGame == 0) ManageEvent::Emit(&ManageEvent::StartGame, "StartGame");
}

void RaceGate::Cruzar() {
  const ManageGame* game = Game();
  if (game && !game->EndGame) ManageEvent::Emit(&ManageEvent::FinishGame, "FinishGame");
}

void RaceGate::Describe(engine::TypeBuilder<RaceGate>& t) {
  t.Method("Abrir", &RaceGate::Abrir).Method("Cruzar", &RaceGate::Cruzar);
}

}  // namespace cumbre
