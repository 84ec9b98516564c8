#pragma once
// Leaving a scene the way the game's scenes chain: through the loading scene "Load", which loads
// the scene whose build id the saved settings hold, and leaving the room service.
#include "engine/core/fwd.h"

namespace cumbre {

// The loading scene, which loads the scene whose id SaveLoad holds.
inline constexpr const char* kLoadingScene = "Load";

// Asks the loading scene to load the scene of table id `id`. Without a SaveLoad the id cannot
// be handed over, and the loading scene then loads the menu. When the loading scene cannot be
// loaded, the current scene stays (logged).
void LoadThroughLoadingScene(engine::Context& context, int id);

// Online and connected: leaves the room service (the disconnect callbacks run inside).
void LeaveRoomService(engine::Context& context);

}  // namespace cumbre
