#include "frame/CheckReady.h"

#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void CheckReady::CheckReadyForPlay() {
  const ManageGame* game = ManageGame::mg.get().get();
  // Without a game manager the run's choice says whether this is online, with nobody listed.
  const bool online = game ? game->IsMultiplayer : SaveLoad::multijugador.get();
  const int players = game ? game->CantidadDeJugadores() : 0;
  Eventos* sequence = online && players < 2 ? NotReady.get() : Ready.get();
  if (sequence) sequence->Accion();
}

}  // namespace cumbre
