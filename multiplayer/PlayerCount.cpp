/*
 * Keeps a text label equal to the player count, from the game manager first and from hub events
 * afterwards.
 */
#include "multiplayer/PlayerCount.h"

#include <string>

#include "engine/core/Registry.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"

namespace cumbre {

void PlayerCount::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->PlayerCounter.AddListener(this, &PlayerCount::Show);
  // Hub and game are looked up independently: without a game the label waits for the first event.
  if (const ManageGame* game = Game()) Show(game->CantidadDeJugadores());
}

void PlayerCount::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->PlayerCounter.RemoveListener(this, &PlayerCount::Show);
}

void PlayerCount::Show(int count) {
  if (contador) contador->SetText(std::to_string(count));
}

void PlayerCount::Describe(engine::TypeBuilder<PlayerCount>& t) {
  t.Field("contador", &PlayerCount::contador);
}

}  // namespace cumbre
