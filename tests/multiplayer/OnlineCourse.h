#pragma once
// Clients of one room on the in-process service in the course fixture of
// tests/fixtures/multiplayer/course.json (the player course with a pool of usable objects and a
// platform), each its own context, stepped frame by frame with the network pumped in between.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Assets.h"
#include "engine/core/JournalFields.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderTypes.h"
#include "multiplayer/DataMultiplayer.h"
#include "multiplayer/SmoothSyncMovement.h"
#include "player/controlador.h"
#include "server/InProcessService.h"
#include "tests/fixtures/player/Course.h"
#include "tests/frame/MapScene.h"
#include "world/ManageObjects.h"
#include "world/ObjetoUsable.h"

namespace cumbre::test {

struct CourseClient {
  // The client's journal records (declared first: the context records while it goes).
  std::vector<nlohmann::json> records;
  std::unique_ptr<engine::Context> ctx;
  engine::net::RoomClient* room = nullptr;

  ManageGame* game() const {
    engine::ContextScope scope(*ctx);
    return ManageGame::mg.get().get();
  }
  engine::Object* own() const {
    ManageGame* g = game();
    return g ? g->jugador.get() : nullptr;
  }
  DataMultiplayer* mine() const { return own() ? own()->GetComponent<DataMultiplayer>() : nullptr; }
  // This client's copy of the character owned by `owner`.
  engine::Object* copyOf(const CourseClient& owner) const {
    engine::ContextScope scope(*ctx);
    for (controlador* c : ctx->world().FindComponents<controlador>()) {
      const auto* view = c->GetComponent<engine::net::NetworkView>();
      if (view && view->owner() == owner.room->LocalActor()) return &c->object();
    }
    return nullptr;
  }
  // The usable object with that view id in pool 1.
  ObjetoUsable* usable(int idView) const {
    ManageGame* g = game();
    PickupObj* obj = g && g->mobj ? g->mobj->GetObject(1, idView) : nullptr;
    return dynamic_cast<ObjetoUsable*>(obj);
  }
  std::string nickname() const { return room->nickname(); }
  ManageEvent* hub() const {
    engine::ContextScope scope(*ctx);
    return ManageEvent::Hub();
  }
  // The values of `field` in the records of `kind` whose "what" is `what` (any when empty).
  std::vector<std::string> Journaled(const std::string& kind, const std::string& what,
                                     const std::string& field = "what") const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") != kind) continue;
      if (!what.empty() && r.value("what", "") != what) continue;
      out.push_back(r.value(field, ""));
    }
    return out;
  }
};

class OnlineCourse : public ::testing::Test {
 protected:
  static constexpr int64_t kFrameMs = 10;

  OnlineCourse() : service_(17) {}

  CourseClient& Connect(const std::string& nickname) {
    auto client = std::make_unique<CourseClient>();
    client->ctx = std::make_unique<engine::Context>(nickname, clients_.size() + 1);
    engine::Context& ctx = *client->ctx;
    engine::ContextScope scope(ctx);
    CourseClient* raw = client.get();
    ctx.journal().SetSink([raw](const nlohmann::json& r) { raw->records.push_back(r); });
    RegisterTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimTypes();
    engine::RegisterRenderTypes();
    engine::Input::Of(ctx).UseScripted().SetPlatform({.isPhone = true, .isTouchScreen = true});
    engine::Platform::Of(ctx).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
    engine::AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
    engine::LoadControllerAsset(ctx, kPlayerController);
    engine::SceneManager::Of(ctx).AddToBuildList("Course",
                                                 "tests/fixtures/multiplayer/course.json");
    SaveLoad::multijugador.get() = true;
    client->room = &engine::net::RoomClient::Install(ctx, service_.CreateClient());
    client->room->SetAutomaticallySyncScene(true);
    client->room->Connect({"us", "1", nickname});
    clients_.push_back(std::move(client));
    CourseClient& added = *clients_.back();
    RunUntil([&] { return added.room->IsConnected(); });
    added.room->JoinRandomOrCreate({}, {}, "course");
    RunUntil([&] { return added.room->InRoom(); });
    return added;
  }

  bool EveryoneSeesEveryone() const {
    for (const auto& c : clients_) {
      ManageGame* g = c->game();
      if (!g || g->CantidadDeJugadores() != static_cast<int>(c->room->Players().size())) {
        return false;
      }
    }
    return true;
  }

  void LoadCourse(CourseClient& master) {
    master.room->LoadLevel(0);
    ASSERT_TRUE(RunUntil([&] { return EveryoneSeesEveryone(); }));
    Run(300);  // the characters settle on the floor
  }

  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; t += kFrameMs) Frame();
  }
  void Frame() {
    for (auto& c : clients_) c->ctx->Step(kFrameMs / 1000.0f);
    service_.Advance(kFrameMs);
  }
  template <class F>
  bool RunUntil(F done, int64_t maxMs = 5000) {
    for (int64_t t = 0; t < maxMs && !done(); t += kFrameMs) Frame();
    return done();
  }

  server::InProcessService service_;
  std::vector<std::unique_ptr<CourseClient>> clients_;
};

}  // namespace cumbre::test
