// The demo course's monster, as `cumbre` plays it: the bot walks its whole route past the
// monster's ring, which notices it, chases and strikes it and loses it again as it runs on, and
// the bot still finishes the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/Runner.h"
#include "creatures/VorraxController.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "frame/ControlRising.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/RisingPoint.h"

namespace cumbre::test {
namespace {

constexpr float kFrame = 1.0f / 60;

TEST(CourseMonsterTest, TheBotMeetsTheMonsterAndReachesTheBell) {
  engine::log::Capture log;
  std::vector<std::string> actions;
  int strikes = 0;
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  app::RegisterTypes();
  ctx.journal().SetSink([&](const nlohmann::json& r) {
    if (r.value("kind", "") == "monster") actions.push_back(r.value("action", ""));
  });
  engine::ScriptedInput* input = app::PrepareClient(ctx, CUMBRE_SOURCE_DIR);
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(app::LoadSceneFile(ctx, std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json"));
  ManageEvent::Hub()->AttackPlayer.AddListener([&](float, engine::Vec3) { ++strikes; });
  app::BotRoute* route = app::FindRoute(ctx);
  ASSERT_NE(route, nullptr);
  // The monster's ground is the corridor up to the bell: the bot plays the route that far.
  auto bell =
      std::find_if(route->waypoints.begin(), route->waypoints.end(),
                   [](const app::BotWaypoint& w) { return w.point->object().name() == "Bell"; });
  ASSERT_NE(bell, route->waypoints.end());
  route->waypoints.erase(bell + 1, route->waypoints.end());
  app::BotDriver bot(ctx, *input, *route);
  for (float t = 0; t < 40 && !bot.finished(); t += kFrame) {
    bot.BeforeFrame();
    ctx.Step(kFrame);
    bot.AfterFrame();
  }
  EXPECT_TRUE(bot.finished());
  EXPECT_EQ(bot.reached(), static_cast<int>(route->waypoints.size()));
  // Patrol, notice, chase, strike and lose, in that order.
  auto at = actions.begin();
  for (const char* action : {"patrol", "detect", "chase", "strike", "lose", "patrol"}) {
    at = std::find(at, actions.end(), action);
    ASSERT_NE(at, actions.end()) << "no \"" << action << "\" in order";
  }
  EXPECT_GT(strikes, 0);
  // A player struck down revives past the monster, on the platform, at the place of its start.
  const ControlRising* points = ManageGame::mg.get()->cr.get();
  ASSERT_NE(points, nullptr);
  for (int id = 1; id <= 16; ++id) {
    const RisingPoint* place = points->GetPointByID("rising", id);
    ASSERT_NE(place, nullptr) << id;
    EXPECT_GT(place->point->position().z, 15) << id;
  }
  for (const auto& entry : log.entries())
    EXPECT_LT(entry.level, engine::log::Level::Warn) << entry.text;
  ctx.journal().SetSink({});
}

}  // namespace
}  // namespace cumbre::test
