/*
 * Watches the room client for a lost connection and decides who answers it. OnDisconnected records
 * the cause, asks AnsweredInScene whether the active scene shows it, and otherwise keeps it in
 * pending_ and starts the way back to the menu. The cause outlives the scene change because this
 * object is installed in the context, not in a scene; TakePending then hands it over.
 */
#include "multiplayer/LobbyReturn.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/net/RoomClient.h"
#include "frame/SaveLoad.h"
#include "frame/pausa.h"
#include "multiplayer/MenuMultiplayer.h"

namespace cumbre {

LobbyReturn::LobbyReturn(engine::Context& context, engine::net::RoomClient& room)
    : context_(context), room_(room) {
  room_.AddCallbackTarget(this);
}

// Removes the target through room_, so the room client must still be alive here.
LobbyReturn::~LobbyReturn() {
  room_.RemoveCallbackTarget(this);
}

LobbyReturn& LobbyReturn::Of(engine::Context& context) {
  if (auto* installed = context.Find<LobbyReturn>()) return *installed;
  engine::net::RoomClient& room = engine::net::RoomClient::Of(context);
  return context.Install<LobbyReturn>(context, room);
}

std::optional<engine::net::DisconnectCause> LobbyReturn::TakePending() {
  // The exchange empties pending_ in the same step, so a second call returns nothing and the panel
  // shows once.
  return std::exchange(pending_, std::nullopt);
}

void LobbyReturn::OnDisconnected(engine::net::DisconnectCause cause) {
  lastCause_ = cause;
  // An active lobby shows the cause itself, and so does an online map's pause menu.
  if (AnsweredInScene()) return;
  // Stored before BackToMenu, which dereferences pending_ for its log line.
  pending_ = cause;
  BackToMenu();
}

bool LobbyReturn::AnsweredInScene() const {
  engine::ContextScope scope(context_);
  const engine::World& world = context_.world();
  if (!world.FindComponents<MenuMultiplayer>().empty()) return true;
  const std::vector<pausa*> menus = world.FindComponents<pausa>();
  return std::any_of(menus.begin(), menus.end(),
                     [](const pausa* p) { return p->HandlesDisconnect(); });
}

void LobbyReturn::BackToMenu() {
  engine::ContextScope scope(context_);
  if (SaveLoad* save = SaveLoad::Save.get().get()) {
    save->SceneToLoadIndex = 0;
  } else {
    engine::log::Warn("lobby: no saved settings (SaveLoad) to point the loading scene at the menu");
  }
  engine::SceneManager& scenes = engine::SceneManager::Of(context_);
  engine::log::Info("lobby: disconnected from the room service ({}); back to the menu",
                    engine::net::CauseName(*pending_));
  // If the loading scene cannot be loaded, the code below goes straight to the menu by its build
  // index.
  if (scenes.LoadScene(kLoadScene)) return;
  engine::log::Error("lobby: cannot load the scene \"{}\" ({}); loading the menu (build index 0)",
                     kLoadScene, scenes.lastError());
  scenes.LoadScene(0);
}

}  // namespace cumbre
