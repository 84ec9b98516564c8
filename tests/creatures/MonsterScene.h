#pragma once
// The monster's arena (tests/fixtures/creatures/monster.json): a 40 × 40 floor with its navmesh,
// the character templates with their start points at z = -12, the monster at (0, 0, 10) with
// its patrol ring of two waypoints (x = ±8, z = 10), a detection sphere of radius 5 about
// (0, 1, 0) of its own, and a stand-in for the train at (0, 0, -17). Single-player clients load
// it alone; online ones through the room service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/VorraxController.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderTypes.h"
#include "frame/Eventos.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/TrainLink.h"
#include "tests/fixtures/player/Course.h"
#include "tests/frame/MapScene.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {

inline constexpr const char* kMonsterScene = "tests/fixtures/creatures/monster.json";
inline const engine::Vec3 kMonsterStart{0, 0, 10};
inline const engine::Vec3 kTrainAt{0, 0, -17};
// In the monster's sphere, and well out of it (beyond twice its radius).
inline const engine::Vec3 kNearMonster{0, 0, 7};
inline const engine::Vec3 kFarAway{0, 0, -15};

// Stands in for the train: its riders, and the strikes it took.
class TrainProbe : public TrainLink {
 public:
  int riders = 0;
  std::vector<float> strikes;
  int Riders() const override { return riders; }
  void DamageTrain(float damage) override { strikes.push_back(damage); }
};

inline void RegisterMonsterTypes() {
  RegisterTypes();
  engine::Registry::Global().Register<TrainProbe>();
}

// What one client's copy of the monster did and what it raised.
struct MonsterWatch {
  std::vector<nlohmann::json> records;
  std::vector<float> strikes;  // AttackPlayer damages raised on this client

  // The monster's journaled actions, in order ("patrol", "rest", "detect", "chase", ...).
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") == "monster") out.push_back(r.value("action", ""));
    }
    return out;
  }
  int Count(const std::string& action) const {
    int n = 0;
    for (const std::string& a : Actions()) n += a == action;
    return n;
  }
  // The waypoints named by the "patrol" records, in order.
  std::vector<std::string> Patrols() const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") == "monster" && r.value("action", "") == "patrol") {
        out.push_back(r.value("waypoint", ""));
      }
    }
    return out;
  }
};

// Readies a context for the arena: types, input of a phone, assets, the scene in the build list.
inline void ReadyForArena(engine::Context& ctx, MonsterWatch& watch) {
  RegisterMonsterTypes();
  engine::Input::Of(ctx).UseScripted().SetPlatform({.isPhone = true, .isTouchScreen = true});
  engine::Platform::Of(ctx).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
  LoadCharacterAssets(ctx);
  ctx.journal().SetSink([&watch](const nlohmann::json& r) { watch.records.push_back(r); });
}

// After the scene loaded: counts the strikes raised on this client.
inline void WatchStrikes(MonsterWatch& watch) {
  ManageEvent::Hub()->AttackPlayer.AddListener(
      [&watch](float damage, engine::Vec3) { watch.strikes.push_back(damage); });
}

inline VorraxController* MonsterOf(engine::Context& ctx) {
  return ctx.world().FindComponent<VorraxController>();
}
inline TrainProbe* TrainOf(engine::Context& ctx) {
  return ctx.world().FindComponent<TrainProbe>();
}

// Adds an immediate step that counts its runs to `sequence`.
inline void AddCountingStep(Eventos& sequence, int& runs) {
  sequence.eventos.emplace_back();
  sequence.eventos.back().evento.AddListener([&runs] { ++runs; });
}
// A sequence of one such step, on an object of its own.
inline Eventos* CountingSequence(engine::Context& ctx, const std::string& name, int& runs) {
  Eventos* sequence = ctx.world().CreateObject(name)->AddComponent<Eventos>();
  AddCountingStep(*sequence, runs);
  return sequence;
}

// One single-player client in the arena.
class MonsterArena : public ::testing::Test {
 public:
  static constexpr float kDt = 1.0f / 60;

  MonsterArena() : scope_(ctx) {
    ReadyForArena(ctx, watch);
    engine::SceneManager::Of(ctx).AddToBuildList("Course", kMonsterScene);
  }
  ~MonsterArena() override { ctx.journal().SetSink({}); }

  // Loads the arena; its first frame is still to run.
  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(ctx).LoadScene("Course"))
        << engine::SceneManager::Of(ctx).lastError();
    monster = MonsterOf(ctx);
    train = TrainOf(ctx);
    ASSERT_NE(monster, nullptr);
    const auto* agent = monster->GetComponent<engine::NavAgent>();
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    player = ManageGame::mg.get()->jugador.get();
    ASSERT_NE(player, nullptr);
    WatchStrikes(watch);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Step(kDt);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
  // Steps until `done` holds, for at most `seconds`.
  template <class F>
  bool RunUntil(F done, float seconds) {
    for (float t = 0; t < seconds && !done(); t += kDt) ctx.Step(kDt);
    return done();
  }
  void Put(engine::Vec3 at) { player->transform().SetPosition(at); }
  float Distance(engine::Vec3 to) const {
    const engine::Vec3 p = monster->transform().position();
    return glm::distance(engine::Vec3(p.x, 0, p.z), engine::Vec3(to.x, 0, to.z));
  }

  engine::Context ctx;
  engine::ContextScope scope_;
  MonsterWatch watch;
  VorraxController* monster = nullptr;
  TrainProbe* train = nullptr;
  engine::Object* player = nullptr;
};

}  // namespace cumbre::test
