// The demo course's plaza, as `cumbre` plays it: after the gate the bot walks through the
// doorway in the left wall to the greeter, which talks to it and gives it an object, facing it,
// and back to the elevator; every change of a character's state is a record of the run's events
// file, and the bot still finishes the gate's stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/EventsFile.h"
#include "app/Runner.h"
#include "creatures/AIController.h"
#include "creatures/StateController.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "tests/creatures/NpcScene.h"
#include "tests/support/TempFolder.h"

namespace cumbre::test {
namespace {

constexpr float kBotFrame = 1.0f / 60;

std::vector<nlohmann::json> ReadRecords(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(NpcCourseTest, TheBotIsGreetedInThePlazaAndTheEventsFileShowsEveryChange) {
  testsupport::TempFolder folder("npc-course");
  const std::filesystem::path path = folder.path() / "run.events.jsonl";
  engine::log::Capture log;
  {
    app::EventsFile events(path);
    engine::Context ctx;
    engine::ContextScope scope(ctx);
    app::RegisterTypes();
    events.Attach(ctx);
    engine::ScriptedInput* input = app::PrepareClient(ctx, CUMBRE_SOURCE_DIR);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(app::LoadSceneFile(ctx, std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json"));
    app::BotRoute* route = app::FindRoute(ctx);
    ASSERT_NE(route, nullptr);
    // The gate's stretch, the plaza's visit within it, from where the steps end.
    auto named = [&](const char* name) {
      return std::find_if(
          route->waypoints.begin(), route->waypoints.end(),
          [&](const app::BotWaypoint& w) { return w.point->object().name() == name; });
    };
    auto first = named("MissionsWP0");
    auto last = named("MissionsWP4");
    ASSERT_TRUE(first != route->waypoints.end() && last != route->waypoints.end());
    ManageGame::mg.get()->jugador->transform().SetPosition((first - 1)->point->position());
    route->waypoints = std::vector<app::BotWaypoint>(first, last + 1);
    app::BotDriver bot(ctx, *input, *route);
    for (float t = 0; t < 40 && !bot.finished(); t += kBotFrame) {
      bot.BeforeFrame();
      ctx.Step(kBotFrame);
      bot.AfterFrame();
    }
    EXPECT_TRUE(bot.finished());
    EXPECT_EQ(bot.reached(), static_cast<int>(route->waypoints.size()));
    // The greeting ended and gave the greeter back to the master client.
    for (AIController* npc : ctx.world().FindComponents<AIController>()) {
      if (npc->object().name() != "Greeter") continue;
      EXPECT_EQ(npc->actualState->nameState, "idle");
      EXPECT_TRUE(npc->owner.empty());
    }
    ctx.journal().SetSink({});
  }
  const NpcWatch file{ReadRecords(path)};
  EXPECT_TRUE(file.EnteredInOrder("Greeter",
                                  {"wait", "idle", "wait", "talk", "wait", "give", "wait", "idle"}))
      << ::testing::PrintToString(file.Entered("Greeter"));
  // The others rest and walk beside the bot's visit.
  EXPECT_TRUE(file.EnteredInOrder("Walker", {"idle", "patrol", "idle"}));
  EXPECT_EQ(file.Entered("Shy"), (std::vector<std::string>{"wait", "idle"}));
  for (const auto& r : file.records) {
    if (r.value("kind", "") != "npc") continue;
    EXPECT_TRUE(r.contains("from") && r.contains("to") && r["npc"].is_string()) << r.dump();
  }
  for (const auto& entry : log.entries()) {
    EXPECT_LT(entry.level, engine::log::Level::Warn) << entry.text;
  }
}

// In the plaza's corners: the walker stands alert while someone is near the bench's corner and
// rests again once they go; the shy one is scared while it sees them.
TEST(NpcCourseTest, TheWalkerIsAlertAndTheShyOneScaredWhileSomeoneIsNear) {
  struct Case {
    const char* npc;
    engine::Vec3 near;
    const char* state;
  };
  const Case cases[] = {{"Walker", {-26, 0, 82}, "alert"}, {"Shy", {-22, 0, 100.5f}, "scare"}};
  engine::log::Capture log;
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  NpcWatch watch;
  app::RegisterTypes();
  ctx.journal().SetSink([&watch](const nlohmann::json& r) { watch.records.push_back(r); });
  ASSERT_NE(app::PrepareClient(ctx, CUMBRE_SOURCE_DIR), nullptr);
  ASSERT_TRUE(app::LoadSceneFile(ctx, std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json"));
  engine::Transform& player = ManageGame::mg.get()->jugador->transform();
  auto run = [&](float seconds) {
    for (float t = 0; t < seconds; t += kBotFrame) ctx.Step(kBotFrame);
  };
  run(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npc);
    const AIController* npc = NpcOf(ctx, c.npc);
    ASSERT_NE(npc, nullptr);
    player.SetPosition(c.near);
    run(1);
    EXPECT_EQ(StateOf(*npc), c.state);
    player.SetPosition({-12, 0, 80});
    run(1);
    EXPECT_EQ(StateOf(*npc), "idle");
    EXPECT_TRUE(watch.EnteredInOrder(c.npc, {"idle", c.state, "idle"}));
  }
  for (const auto& entry : log.entries()) {
    EXPECT_LT(entry.level, engine::log::Level::Warn) << entry.text;
  }
  ctx.journal().SetSink({});
}

}  // namespace
}  // namespace cumbre::test
