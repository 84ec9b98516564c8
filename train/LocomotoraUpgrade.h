#pragma once
// Train upgrades and damage. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class LocomotoraUpgrade : public engine::Component {};

}  // namespace cumbre
