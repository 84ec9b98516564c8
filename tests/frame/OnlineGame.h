#pragma once
// Several game clients on the in-process room service, each its own context, stepped frame by
// frame with the network pumped in between. The master client loads the map scene of
// tests/fixtures/frame/map.json for the room; joiners follow.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "tests/frame/MapScene.h"
#include "tests/support/OnlineRoom.h"

namespace cumbre::test {

struct GameClient : OnlineClient {
  engine::ScriptedAdvertising* ads = nullptr;

  // What the scene's probe heard of PlayerCounter.
  std::vector<int> counts() const {
    engine::ContextScope scope(*ctx);
    auto* probe = ctx->world().FindComponent<HubProbe>();
    return probe ? probe->counts : std::vector<int>{};
  }
};

class OnlineGame : public OnlineRoom<GameClient> {
 public:
  OnlineGame() : OnlineRoom(7) {}

  GameClient& Connect(const std::string& nickname) {
    return OnlineRoom::Connect(nickname, [](GameClient& c) {
      RegisterTypes();
      c.ads = &engine::Platform::Of(*c.ctx).SetAdvertising(
          std::make_unique<engine::ScriptedAdvertising>());
      engine::AssetRegistry::Of(*c.ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
      engine::SceneManager::Of(*c.ctx).AddToBuildList("Map", "tests/fixtures/frame/map.json");
    });
  }

  // A client seated in the room "map", created by the first with `options`.
  GameClient& Join(const std::string& nickname, engine::net::RoomOptions options = {}) {
    GameClient& c = Connect(nickname);
    Seat(c, "map", options);
    return c;
  }

  // The master client loads the map for the room; runs until every seated client stands in it
  // with every character of the room.
  void LoadMap(GameClient& master) {
    master.room->LoadLevel(0);
    RunUntil([&] { return EveryoneSeesEveryone(); });
  }

  void Leave(GameClient& c) {
    c.room->LeaveRoom();
    RunUntil([&] { return !c.room->InRoom(); });
    Run(200);
  }
};

}  // namespace cumbre::test
