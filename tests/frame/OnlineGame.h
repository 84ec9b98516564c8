#pragma once
// Several game clients on the in-process room service, each its own context, stepped frame by
// frame with the network pumped in between. The master client loads the map scene of
// tests/fixtures/frame/map.json for the room; joiners follow.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/net/RoomClient.h"
#include "engine/platform/Platform.h"
#include "server/InProcessService.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {

struct GameClient {
  std::unique_ptr<engine::Context> ctx;
  engine::net::RoomClient* room = nullptr;
  engine::ScriptedAdvertising* ads = nullptr;

  ManageGame* game() const {
    engine::ContextScope scope(*ctx);
    return ManageGame::mg.get().get();
  }
  ManageEvent* hub() const {
    engine::ContextScope scope(*ctx);
    return ManageEvent::Hub();
  }
  // What the scene's probe heard of PlayerCounter.
  std::vector<int> counts() const {
    engine::ContextScope scope(*ctx);
    auto* probe = ctx->world().FindComponent<HubProbe>();
    return probe ? probe->counts : std::vector<int>{};
  }
  std::string nickname() const { return room->nickname(); }
};

class OnlineGame {
 public:
  static constexpr int64_t kFrameMs = 10;

  OnlineGame() : service_(7) {}

  GameClient& Connect(const std::string& nickname) {
    auto client = std::make_unique<GameClient>();
    client->ctx = std::make_unique<engine::Context>(nickname, clients_.size() + 1);
    engine::Context& ctx = *client->ctx;
    engine::ContextScope scope(ctx);
    RegisterTypes();
    client->room = &engine::net::RoomClient::Install(ctx, service_.CreateClient());
    client->ads =
        &engine::Platform::Of(ctx).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
    engine::AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
    engine::SceneManager::Of(ctx).AddToBuildList("Map", "tests/fixtures/frame/map.json");
    SaveLoad::multijugador.get() = true;
    client->room->SetAutomaticallySyncScene(true);
    client->room->Connect({"us", "1", nickname});
    clients_.push_back(std::move(client));
    GameClient& added = *clients_.back();
    RunUntil([&] { return added.room->IsConnected(); });
    return added;
  }

  // A client seated in the room "map", created by the first with `options`.
  GameClient& Join(const std::string& nickname, engine::net::RoomOptions options = {}) {
    GameClient& c = Connect(nickname);
    c.room->JoinRandomOrCreate({}, options, "map");
    RunUntil([&] { return c.room->InRoom(); });
    return c;
  }

  // The master client loads the map for the room; runs until every seated client stands in it
  // with every character of the room.
  void LoadMap(GameClient& master) {
    master.room->LoadLevel(0);
    RunUntil([&] { return EverySceneComplete(); });
  }
  bool EverySceneComplete() const {
    for (const auto& c : clients_) {
      if (!c->room->InRoom()) continue;
      ManageGame* game = c->game();
      if (!game || game->CantidadDeJugadores() != static_cast<int>(c->room->Players().size())) {
        return false;
      }
    }
    return true;
  }

  void Leave(GameClient& c) {
    c.room->LeaveRoom();
    RunUntil([&] { return !c.room->InRoom(); });
    Run(200);
  }

  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; t += kFrameMs) {
      for (auto& c : clients_) c->ctx->Step(kFrameMs / 1000.0f);
      service_.Advance(kFrameMs);
    }
  }
  template <class F>
  bool RunUntil(F done, int64_t maxMs = 5000) {
    for (int64_t t = 0; t < maxMs && !done(); t += kFrameMs) Run(kFrameMs);
    return done();
  }

 private:
  server::InProcessService service_;
  std::vector<std::unique_ptr<GameClient>> clients_;
};

}  // namespace cumbre::test
