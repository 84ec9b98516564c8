#pragma once
// The non-player characters' arena (tests/fixtures/creatures/npc.json): the monster arena's
// 40 × 40 floor with its navmesh and start points at z = -12, and three characters, each with
// its states on child objects named after them (ids: wait 0, idle 1, patrol 2, talk 3, give 4,
// scare 5, alert 6):
//   - Walker at (-6, 0, 0): rests 1 s, then patrols the ring WaypointA (-10, 0, 4), WaypointB
//     (-2, 0, 4); a third waypoint (id 3, not available) lies off the floor at z 60;
//   - Greeter at (8, 0, 0): rests for ever; a player who comes within 2 m is talked to for 2 s
//     and given an object for 1.5 s (NpcMeeting);
//   - Shy at (0, 0, 8): rests for ever and is scared (through its trigger, 6 m wide) while it
//     sees an opponent within 5 m at eye height 1.5 (-1.5, +1). A screen stands at x 3 beside
//     it (0.4 × 3 × 4).
// Each change of a character's state is a journal record "npc" (npc, from, to).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/AIController.h"
#include "creatures/StateController.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "tests/creatures/MonsterScene.h"

namespace cumbre::test {

inline constexpr const char* kNpcScene = "tests/fixtures/creatures/npc.json";
inline constexpr const char* kNpcController = "tests/fixtures/creatures/NpcController.json";

// The "npc" records of one client.
struct NpcWatch {
  std::vector<nlohmann::json> records;

  // The states `npc` entered, in order.
  std::vector<std::string> Entered(const std::string& npc) const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") == "npc" && r.value("npc", "") == npc) {
        out.push_back(r.value("to", ""));
      }
    }
    return out;
  }
  // `npc` entered these states in this order, others between them allowed.
  bool EnteredInOrder(const std::string& npc, const std::vector<std::string>& states) const {
    const std::vector<std::string> entered = Entered(npc);
    auto at = entered.begin();
    for (const std::string& s : states) {
      at = std::find(at, entered.end(), s);
      if (at == entered.end()) return false;
      ++at;
    }
    return true;
  }
};

inline void ReadyForNpcs(engine::Context& ctx, NpcWatch& watch) {
  MonsterWatch unused;
  ReadyForArena(ctx, unused);
  engine::LoadControllerAsset(ctx, kNpcController);
  ctx.journal().SetSink([&watch](const nlohmann::json& r) { watch.records.push_back(r); });
}

inline AIController* NpcOf(engine::Context& ctx, const std::string& name) {
  for (AIController* c : ctx.world().FindComponents<AIController>()) {
    if (c->object().name() == name) return c;
  }
  return nullptr;
}

// The name of the character's current state ("" for none).
inline std::string StateOf(const AIController& npc) {
  return npc.actualState ? npc.actualState->nameState : std::string();
}

// One single-player client in the arena.
class NpcArena : public ::testing::Test {
 public:
  static constexpr float kDt = 1.0f / 60;

  NpcArena() : scope_(ctx) {
    ReadyForNpcs(ctx, watch);
    engine::SceneManager::Of(ctx).AddToBuildList("Course", kNpcScene);
  }
  ~NpcArena() override { ctx.journal().SetSink({}); }

  // Loads the arena and plays its first frame.
  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(ctx).LoadScene("Course"))
        << engine::SceneManager::Of(ctx).lastError();
    walker = NpcOf(ctx, "Walker");
    greeter = NpcOf(ctx, "Greeter");
    shy = NpcOf(ctx, "Shy");
    ASSERT_TRUE(walker && greeter && shy);
    player = ManageGame::mg.get()->jugador.get();
    ASSERT_NE(player, nullptr);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Step(kDt);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
  template <class F>
  bool RunUntil(F done, float seconds) {
    for (float t = 0; t < seconds && !done(); t += kDt) ctx.Step(kDt);
    return done();
  }
  void Put(engine::Vec3 at) { player->transform().SetPosition(at); }
  int Id(const AIController& npc, const std::string& state) const {
    const StateController* s = npc.FindStateNamed(state);
    return s ? s->idState : -1;
  }

  engine::log::Capture log;
  engine::Context ctx;
  engine::ContextScope scope_;
  NpcWatch watch;
  AIController* walker = nullptr;
  AIController* greeter = nullptr;
  AIController* shy = nullptr;
  engine::Object* player = nullptr;
};

}  // namespace cumbre::test
