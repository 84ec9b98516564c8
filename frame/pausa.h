#pragma once
// The pause menu. For now only the type the game manager holds and the flag the touch controls
// read.
#include "engine/core/Component.h"

namespace cumbre {

class pausa : public engine::Component {
 public:
  bool GamePaused = false;
};

}  // namespace cumbre
