/*
 * Hands a scene id to the loading scene through SaveLoad, and separately disconnects an online
 * game. Neither function calls the other, so a caller that needs both must call both.
 */
#include "frame/SceneChain.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/net/RoomClient.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void LoadThroughLoadingScene(engine::Context& context, int id) {
  if (SaveLoad* save = SaveLoad::Save.get().get()) {
    // Written before the load is requested, so the loading scene finds the new id.
    save->SceneToLoadIndex = id;
  } else {
    engine::log::Error("no SaveLoad to hold scene id {}; the loading scene loads the menu", id);
  }
  engine::SceneManager& scenes = engine::SceneManager::Of(context);
  if (scenes.LoadScene(kLoadingScene)) return;
  engine::log::Error("cannot load the loading scene \"{}\" ({}); this scene stays", kLoadingScene,
                     scenes.lastError());
}

void LeaveRoomService(engine::Context& context) {
  // The mode flag is only read; it stays set after the disconnect.
  if (!SaveLoad::multijugador.get()) return;
  auto* room = context.Find<engine::net::RoomClient>();
  if (room && room->IsConnected()) room->Disconnect();
}

}  // namespace cumbre
