#pragma once
// The local inventory. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class Inventario : public engine::Component {};

}  // namespace cumbre
