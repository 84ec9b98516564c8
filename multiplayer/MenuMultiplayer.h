#pragma once
// Stand-in for the lobby's menu until the lobby lands: only the call the character screen makes.
// The lobby's own header replaces this file.
#include "engine/core/Component.h"

namespace cumbre {

struct Jugador;

class MenuMultiplayer : public engine::Component {
 public:
  // Told of each character chosen, so that it can enable its play buttons.
  void CheckPlayButton(const Jugador* jugador);
};

}  // namespace cumbre
