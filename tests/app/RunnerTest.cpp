// The `cumbre` program's run: its exit status for scenes that cannot be played, and a scene
// without a bot route played with --bot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "engine/core/Log.h"

namespace cumbre::app {
namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path) << text;
  return path.string();
}

std::string SampleScene() {
  return (std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes" / "sample.json").string();
}

struct BadScene {
  const char* name;
  const char* text;  // nullptr: the file does not exist
  const char* message;
};

TEST(RunnerTest, ScenesThatCannotBePlayedExitWithStatusTwo) {
  const BadScene cases[] = {
      {"missing", nullptr, "cannot read the scene file"},
      {"not JSON", "{\"scene\": ", "not valid JSON"},
      {"unknown type", R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})",
       "unknown component type"},
      {"unknown bot move",
       R"({"objects": [{"id": "r", "components": [{"type": "BotRoute",
           "fields": {"waypoints": [{"move": "fly"}]}}]}]})",
       "field 'waypoints[0].move': unknown value 'fly'"},
  };
  for (const BadScene& c : cases) {
    engine::log::Capture log;
    RunOptions options;
    options.scene = c.text ? WriteFile("bad-scene.json", c.text) : "no-such-folder/none.json";
    options.seconds = 0.1f;
    EXPECT_EQ(app::Run(options), 2) << c.name;
    EXPECT_TRUE(log.Contains(c.message)) << c.name;
  }
}

TEST(RunnerTest, AnEventsFileThatCannotBeWrittenExitsWithStatusTwo) {
  engine::log::Capture log;
  RunOptions options;
  options.scene = SampleScene();
  options.eventsFile = "no-such-folder/run.events.jsonl";
  EXPECT_EQ(app::Run(options), 2);
  EXPECT_TRUE(log.Contains("cannot write the events file"));
}

TEST(RunnerTest, BotOnASceneWithoutARouteWarnsAndRuns) {
  engine::log::Capture log;
  RunOptions options;
  options.scene = SampleScene();
  options.seconds = 0.5f;
  options.bot = true;
  EXPECT_EQ(app::Run(options), 0);
  EXPECT_TRUE(log.Contains("no bot route in this scene"));
}

}  // namespace
}  // namespace cumbre::app
