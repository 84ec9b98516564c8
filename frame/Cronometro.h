#pragma once
// The race stopwatch. For now only the type the game manager holds and its count.
#include "engine/core/Component.h"

namespace cumbre {

class Cronometro : public engine::Component {
 public:
  // Whole seconds counted since the start.
  int segundo = 0;
};

}  // namespace cumbre
