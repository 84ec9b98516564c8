// The summit's statistics panel: the whole minutes on the stopwatch.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "frame/Cronometro.h"
#include "frame/ManageGame.h"
#include "tests/frame/MapScene.h"
#include "world/Summit.h"

namespace cumbre::test {
namespace {

// Builds a map scene with a summit, its hidden panel, the minutes text under that panel and a
// stopwatch hooked to the scene's game, which is where the tests swap or clear it.
class SummitTest : public ::testing::Test {
 protected:
  SummitTest() : scope_(ctx_) {
    scene_ = std::make_unique<MapScene>(ctx_);
    engine::World& w = ctx_.world();
    summit_ = w.CreateObject("Summit")->AddComponent<Summit>();
    panel_ = w.CreateObject("Statistics");
    // Hidden at first, so the first activeSelf check in each test shows that ShowStadistic turned
    // the panel on.
    panel_->SetActive(false);
    minutes_ = w.CreateObject("Minutes", panel_)->AddComponent<engine::Text>();
    summit_->rootMsm = engine::Ref<engine::Object>(panel_);
    summit_->minuteText = engine::Ref<engine::Text>(minutes_);
    stopwatch_ = w.CreateObject("Stopwatch")->AddComponent<Cronometro>();
    scene_->game->cronometro = engine::Ref<Cronometro>(stopwatch_);
    ctx_.Step(1.0f / 60);
  }

  // Members are built in this order and destroyed in reverse: the scope and the scene are both
  // made from the context, so it must stay declared before them.
  engine::Context ctx_{"client", 1};
  engine::ContextScope scope_;
  std::unique_ptr<MapScene> scene_;
  Summit* summit_ = nullptr;
  engine::Object* panel_ = nullptr;
  engine::Text* minutes_ = nullptr;
  Cronometro* stopwatch_ = nullptr;
};

// Minutes are cut, not rounded: 59 s gives 0 and 125 s gives 2. There is no carry into hours, so
// 3600 s gives 60.
TEST_F(SummitTest, TheStatisticsShowTheWholeMinutesOnTheStopwatch) {
  const struct {
    int seconds;
    const char* minutes;
  } cases[] = {{0, "0"}, {59, "0"}, {60, "1"}, {125, "2"}, {3599, "59"}, {3600, "60"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    stopwatch_->segundo = c.seconds;
    summit_->ShowStadistic();
    EXPECT_EQ(minutes_->text, c.minutes);
    EXPECT_TRUE(panel_->activeSelf());
  }
}

// A cleared stopwatch reference must still open the panel and write a plain "0".
TEST_F(SummitTest, WithoutAStopwatchTheStatisticsShowNoMinutes) {
  scene_->game->cronometro = {};
  summit_->ShowStadistic();
  EXPECT_EQ(minutes_->text, "0");
  EXPECT_TRUE(panel_->activeSelf());
}

}  // namespace
}  // namespace cumbre::test
