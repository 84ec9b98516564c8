// The menu bot goes through a menu scene as a finger would: each step waits for its control to
// show, taps land through the event system, typing goes to the focused field and a dropdown's
// option is chosen from its open list; steps meant for the other kind of run are skipped.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MenuBot.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Journal.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"

namespace cumbre::app {
namespace {

struct Result {
  std::string name;
  int region = 0;
  bool done = false;
};

Result PlayFixture(const MenuPlan& plan) {
  RegisterTypes();
  engine::Context ctx("menu", 1);
  engine::ContextScope scope(ctx);
  engine::ScriptedInput* input = PrepareClient(ctx, CUMBRE_SOURCE_DIR);
  EXPECT_NE(input, nullptr);
  auto& scenes = engine::SceneManager::Of(ctx);
  scenes.AddToBuildList("MenuBotFixture", "tests/fixtures/app/menu.json");
  EXPECT_TRUE(scenes.LoadScene(0)) << scenes.lastError();
  MenuBot bot(ctx, *input, plan);
  for (int frame = 0; frame < 60; ++frame) {
    bot.BeforeFrame();
    ctx.Step(1 / 60.f);
  }
  Result result;
  auto* field = ctx.world().FindComponent<engine::InputField>();
  auto* region = ctx.world().FindComponent<engine::Dropdown>();
  if (field) result.name = field->text();
  if (region) result.region = region->value();
  engine::Object* done = ctx.world().Find("Done");
  result.done = done && done->activeInHierarchy();
  return result;
}

TEST(MenuBotTest, PlaysTheStepsOfItsKindOfRunThroughTheControls) {
  const Result online = PlayFixture(MenuPlan{.online = true, .name = "Ana", .region = 1});
  EXPECT_EQ(online.name, "Ana");
  EXPECT_EQ(online.region, 1);
  EXPECT_TRUE(online.done);

  const Result alone = PlayFixture(MenuPlan{.online = false, .name = "Ana", .region = 1});
  EXPECT_EQ(alone.name, "");
  EXPECT_EQ(alone.region, 2);
  EXPECT_TRUE(alone.done);
}

}  // namespace
}  // namespace cumbre::app
