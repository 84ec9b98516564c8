#pragma once
// The chasing enemy's arena (tests/fixtures/creatures/chaser.json): the monster's floor, start
// points and characters, with the enemy at (0, 0, 10) on its ring of two waypoints (x = ±8,
// z = 10), a detection sphere of radius 5 about (0, 1, 0) of its own, and a stand-in for the
// locomotive at (0, 0, -17) whose DamageTrain the hub's AttackTrain calls with 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/EnemyController.h"
#include "engine/core/Registry.h"
#include "tests/creatures/MonsterScene.h"

namespace cumbre::test {

inline constexpr const char* kChaserScene = "tests/fixtures/creatures/chaser.json";
inline const engine::Vec3 kChaserStart{0, 0, 10};
inline constexpr float kStrikeOnTrain = 5;

// Stands in for the locomotive: the strikes the scene's AttackTrain wiring landed on it.
class StrikeProbe : public engine::Component {
 public:
  std::vector<float> strikes;
  void DamageTrain(float damage) { strikes.push_back(damage); }
  static void Describe(engine::TypeBuilder<StrikeProbe>& t) {
    t.Method("DamageTrain", &StrikeProbe::DamageTrain);
  }
};

// Readies a context for the enemy's arena, as for the monster's.
inline void ReadyForChaserArena(engine::Context& ctx, MonsterWatch& watch) {
  ReadyForArena(ctx, watch);
  engine::Registry::Global().Register<StrikeProbe>();
}

// The enemy's state changes on one client, in order, from its records.
inline std::vector<std::string> EnemyStates(const MonsterWatch& watch) {
  std::vector<std::string> out;
  for (const nlohmann::json& r : watch.records) {
    if (r.value("kind", "") == "enemy" && r.contains("state")) out.push_back(r.value("state", ""));
  }
  return out;
}
// The same without the waits between them.
inline std::vector<std::string> EnemyMoves(const MonsterWatch& watch) {
  std::vector<std::string> out;
  for (const std::string& s : EnemyStates(watch)) {
    if (s != "Wait") out.push_back(s);
  }
  return out;
}
inline int CountOf(const std::vector<std::string>& list, const std::string& item) {
  int n = 0;
  for (const std::string& s : list) n += s == item;
  return n;
}

inline EnemyController* EnemyOf(engine::Context& ctx) {
  return ctx.world().FindComponent<EnemyController>();
}
inline StrikeProbe* StrikeProbeOf(engine::Context& ctx) {
  return ctx.world().FindComponent<StrikeProbe>();
}

}  // namespace cumbre::test
