#pragma once
// The local player's health, death and revival. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class playerHealth : public engine::Component {
 public:
  bool muerto = false;
};

}  // namespace cumbre
