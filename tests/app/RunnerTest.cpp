// The `cumbre` program's run: its exit status for scenes that cannot be played, and a scene
// without a bot route played with --bot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "engine/core/Log.h"

namespace cumbre::app {
namespace {

// The stream is a temporary, so the text is flushed and the file closed when that statement ends,
// before a caller gets the path. Writing to a name again replaces its earlier content.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path) << text;
  return path.string();
}

std::string SampleScene() {
  return (std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes" / "sample.json").string();
}

// One scene input and a fragment of the log text its refusal must contain; the fragment need not
// be the whole message.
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
    // A new capture for each case, so a message logged for an earlier scene cannot satisfy this
    // one's check.
    engine::log::Capture log;
    RunOptions options;
    // The cases share one file name, which works because each run ends before the next case
    // overwrites the file.
    options.scene = c.text ? WriteFile("bad-scene.json", c.text) : "no-such-folder/none.json";
    options.seconds = 0.1f;
    EXPECT_EQ(app::Run(options), 2) << c.name;
    EXPECT_TRUE(log.Contains(c.message)) << c.name;
  }
}

// Scene paths that name no regular file, files past the bounds, and nesting too deep to build:
// each is refused at once, naming the file, and the run exits with status two.
TEST(RunnerTest, SceneInputsThatCannotBeReadExitWithStatusTwo) {
  const std::filesystem::path fifo = std::filesystem::path(::testing::TempDir()) / "scene.pipe";
  // mkfifo fails on a path that exists, so a pipe left by an interrupted run has to go first;
  // remove does nothing when there is none.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = WriteFile("huge-scene.json", "");
  // 64 x 2^20 = 67,108,864 bytes, which has to stay above the size limit for the "larger than the"
  // refusal to be the one met.
  std::filesystem::resize_file(huge, size_t{64} << 20);  // sparse: costs no disk
  std::string deepObjects = R"({"objects": [)", deepArgument = R"({"objects": [{"id": "a",
      "components": [{"type": "Eventos", "fields": {"eventos": [{"evento": [
      {"target": "a", "component": "Eventos", "method": "Accion", "arg": )";
  // Each round opens an object and an array, so 10,000 rounds add 20,000 levels, far past 512. The
  // closing loop mirrors them to keep the JSON balanced: the depth is then the reason for refusal,
  // not the syntax.
  for (int i = 0; i < 10'000; ++i) deepObjects += R"({"children": [)";
  deepObjects += "{}";
  for (int i = 0; i < 10'000; ++i) deepObjects += "]}";
  deepObjects += "]}";
  // The same two levels a round, here 200,000 inside an event's argument, so that depth is tested
  // in a value as well as in the object tree.
  for (int i = 0; i < 100'000; ++i) deepArgument += R"({"list": [)";
  deepArgument += "1";
  for (int i = 0; i < 100'000; ++i) deepArgument += "]}";
  // Closes, from the inside out, the call, its event entry, the fields, the component, object "a"
  // and the root.
  deepArgument += "}]}]}}]}]}";
  const std::pair<std::string, const char*> cases[] = {
      {fifo.string(), "scene.pipe': a pipe, not a file"},
      {::testing::TempDir(), "a directory, not a file"},
      {huge, "huge-scene.json': larger than the"},
      {WriteFile("deep-objects.json", deepObjects),
       "deep-objects.json': not read: arrays and "
       "objects nest deeper than 512 levels"},
      {WriteFile("deep-argument.json", deepArgument),
       "deep-argument.json': not read: arrays and "
       "objects nest deeper than 512 levels"},
  };
  for (const auto& [scene, message] : cases) {
    SCOPED_TRACE(scene);
    engine::log::Capture log;
    RunOptions options;
    options.scene = scene;
    options.seconds = 0.1f;
    EXPECT_EQ(app::Run(options), 2);
    EXPECT_TRUE(log.Contains(message));
  }
  // Reached even when a case fails, since the loop uses EXPECT, which does not return from the
  // test.
  std::filesystem::remove(fifo);
}

// A prefs path that names no regular file gives defaults with one warning; the run plays, and
// the end-of-run save leaves the path as it was.
TEST(RunnerTest, PrefsPathsThatAreNotFilesGiveDefaultsAndThePathIsLeftAlone) {
  const std::filesystem::path fifo = std::filesystem::path(::testing::TempDir()) / "prefs.pipe";
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe that has no writer can block, and /dev/zero never reaches an end, so a plain
  // read of either could hang the run instead of failing it.
  const std::pair<std::string, const char*> cases[] = {
      {::testing::TempDir(), "a directory, not a file"},
      {fifo.string(), "a pipe, not a file"},
      {"/dev/zero", "a device, not a file"},
  };
  for (const auto& [prefs, why] : cases) {
    SCOPED_TRACE(prefs);
    // Taken before the run and compared after it: a save that put a regular file in the pipe's
    // place would change the type.
    const auto type = std::filesystem::status(prefs).type();
    engine::log::Capture log;
    RunOptions options;
    options.scene = SampleScene();
    options.seconds = 0.1f;
    options.prefsFile = prefs;
    EXPECT_EQ(app::Run(options), 0);
    EXPECT_EQ(log.Count("using defaults"), 1u);
    EXPECT_TRUE(log.Contains(why));
    EXPECT_TRUE(log.Contains("not saved, it is not a regular file"));
    EXPECT_EQ(std::filesystem::status(prefs).type(), type);
  }
  std::filesystem::remove(fifo);
}

// The parent folder does not exist, and status two shows that the run reports this instead of
// creating it.
TEST(RunnerTest, AnEventsFileThatCannotBeWrittenExitsWithStatusTwo) {
  engine::log::Capture log;
  RunOptions options;
  options.scene = SampleScene();
  options.eventsFile = "no-such-folder/run.events.jsonl";
  EXPECT_EQ(app::Run(options), 2);
  EXPECT_TRUE(log.Contains("cannot write the events file"));
}

// A scene with no route is only a warning and exits with 0, unlike a route with an unknown move,
// which exits with 2.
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
