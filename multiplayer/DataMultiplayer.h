#pragma once
// The replication component of a player character. For now only the type the game manager looks up
// on the spawned character.
#include "engine/core/Component.h"

namespace cumbre {

class DataMultiplayer : public engine::Component {};

}  // namespace cumbre
