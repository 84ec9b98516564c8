#include "multiplayer/MenuMultiplayer.h"

namespace cumbre {

// Stand-in: the lobby's menu enables its play buttons here.
void MenuMultiplayer::CheckPlayButton(const Jugador* /*jugador*/) {}

}  // namespace cumbre
