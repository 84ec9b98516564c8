#pragma once
// The pause menu. For now only the type the game manager holds, the flag the touch controls
// read and the call that sets it.
#include "engine/core/Component.h"

namespace cumbre {

class pausa : public engine::Component {
 public:
  bool GamePaused = false;

  void Paused(bool paused) { GamePaused = paused; }
};

}  // namespace cumbre
