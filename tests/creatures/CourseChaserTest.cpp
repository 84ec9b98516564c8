// The demo course's chasing enemy, as `cumbre` plays it: the bot plays the train's stretch, and
// as it rides past the enemy's ground the enemy runs for the train and strikes it; the strikes
// reach the train through the hub's AttackTrain, the train's health drops and holds, and the
// bot still finishes its route.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/Runner.h"
#include "creatures/EnemyController.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/playerHealth.h"

namespace cumbre::test {
namespace {

constexpr float kRouteFrame = 1.0f / 60;

// The route from its first waypoint named `name` up to the one before `until`, with the character
// where the waypoint before `name` stands (before the objects to claim, which stand above the
// ground).
void StartRouteAt(app::BotRoute& route, engine::Object& character, const std::string& name,
                  const std::string& until) {
  std::vector<app::BotWaypoint>& all = route.waypoints;
  const auto end = std::find_if(all.begin(), all.end(), [&](const app::BotWaypoint& w) {
    return w.point->object().name() == until;
  });
  ASSERT_NE(end, all.end()) << until;
  all.erase(end, all.end());
  size_t first = 0;
  while (first < all.size() && all[first].point->object().name() != name) ++first;
  ASSERT_LT(first, all.size()) << name;
  size_t from = first;
  while (from > 0 && all[from - 1].action == app::BotAction::PickUp) --from;
  if (from > 0) character.transform().SetPosition(all[from - 1].point->position());
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first));
}

TEST(CourseChaserTest, TheEnemyStrikesTheTrainTheBotRidesAndTheBotFinishes) {
  engine::log::Capture log;
  std::vector<std::string> states;
  std::vector<float> health;
  int attackTrain = 0;
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  app::RegisterTypes();
  ctx.journal().SetSink([&](const nlohmann::json& r) {
    if (r.value("kind", "") == "enemy") states.push_back(r.value("state", ""));
    if (r.value("what", "") == "train struck") health.push_back(r.value("health", -1.0f));
  });
  engine::ScriptedInput* input = app::PrepareClient(ctx, CUMBRE_SOURCE_DIR);
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(app::LoadSceneFile(ctx, std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json"));
  ManageEvent::Hub()->AttackTrain.AddListener([&] { ++attackTrain; });
  int playerStrikes = 0;
  ManageEvent::Hub()->AttackPlayer.AddListener([&](float, engine::Vec3) { ++playerStrikes; });
  ManageGame* game = ManageGame::mg.get().get();
  ASSERT_NE(game, nullptr);
  app::BotRoute* route = app::FindRoute(ctx);
  ASSERT_NE(route, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartRouteAt(*route, *game->jugador, "Scrap1", "SummitWP0"));
  app::BotDriver bot(ctx, *input, *route);
  for (float t = 0; t < 80 && !bot.finished(); t += kRouteFrame) {
    bot.BeforeFrame();
    ctx.Step(kRouteFrame);
    bot.AfterFrame();
  }
  EXPECT_TRUE(bot.finished());
  EXPECT_EQ(bot.reached(), static_cast<int>(route->waypoints.size()));
  // The train stands at its platform while its chase lasts: the enemy strikes it there, and
  // no more once the chase is over.
  const EnemyController* enemy = ctx.world().FindComponent<EnemyController>();
  ASSERT_NE(enemy, nullptr);
  while (enemy->chaseTrain) ctx.Step(kRouteFrame);
  const int struck = attackTrain;
  for (float t = 0; t < 10; t += kRouteFrame) ctx.Step(kRouteFrame);
  EXPECT_EQ(attackTrain, struck);
  EXPECT_NE(std::find(states.begin(), states.end(), "Train"), states.end());
  EXPECT_NE(states.back(), "Train");
  EXPECT_GT(attackTrain, 0);
  EXPECT_EQ(static_cast<int>(health.size()), attackTrain);
  ASSERT_FALSE(health.empty());
  EXPECT_GT(health.back(), 0.5f);
  // Its strikes on the player do nothing; the train's strikes leave its rider standing.
  EXPECT_EQ(playerStrikes, 0);
  EXPECT_FALSE(game->ph->muerto);
  for (const auto& entry : log.entries())
    EXPECT_LT(entry.level, engine::log::Level::Warn) << entry.text;
  ctx.journal().SetSink({});
}

// The run's events file: one "enemy" record for each change of the enemy's state, in order.
TEST(CourseChaserTest, TheEventsFileHoldsOneRecordPerStateChange) {
  const std::filesystem::path events =
      std::filesystem::path(::testing::TempDir()) / "chaser.events.jsonl";
  app::RunOptions options;
  options.scene = (std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes" / "course.json").string();
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.seconds = 12;
  options.logLevel = "warn";
  options.eventsFile = events.string();
  ASSERT_EQ(app::Run(options), 0);
  std::ifstream in(events);
  std::vector<std::string> states;
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json r = nlohmann::json::parse(line);
    if (r.value("kind", "") != "enemy") continue;
    EXPECT_EQ(r.value("enemy", ""), "Chaser");
    if (!states.empty()) {
      EXPECT_NE(r.value("state", ""), states.back()) << line;
    }
    states.push_back(r.value("state", ""));
  }
  // It rests where it stands, then goes round its ring: each move passes through Wait.
  ASSERT_GE(states.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 6),
            (std::vector<std::string>{"Wait", "Idle", "Wait", "Patrol", "Wait", "Idle"}));
  std::filesystem::remove(events);
}

}  // namespace
}  // namespace cumbre::test
