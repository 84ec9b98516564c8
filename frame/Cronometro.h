#pragma once
// The race stopwatch. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class Cronometro : public engine::Component {};

}  // namespace cumbre
