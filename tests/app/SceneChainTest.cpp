// The game from its first loading scene: the menu bot presses through the menus as a finger
// would, single-player into the map, or online through the lobby into one room's map; `--map`
// skips to a map; the online flags are checked before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

namespace cumbre::app {
namespace {

using Records = std::vector<nlohmann::json>;

class SceneChainTest : public ::testing::Test {
 protected:
  SceneChainTest() : folder_("scene-chain") {}

  RunOptions Game(float seconds) const {
    RunOptions options;
    options.baseFolder = CUMBRE_SOURCE_DIR;
    options.seconds = seconds;
    options.logLevel = "warn";
    options.eventsFile = (folder_.path() / "run.events.jsonl").string();
    return options;
  }

  Records Read(const RunOptions& options) const {
    Records records;
    std::ifstream in(options.eventsFile);
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
  }

  static std::vector<std::string> Values(const Records& all, const std::string& client,
                                         const std::string& kind, const std::string& field) {
    std::vector<std::string> found;
    for (const auto& r : all) {
      if (r.value("client", "") == client && r.value("kind", "") == kind) {
        found.push_back(r.value(field, ""));
      }
    }
    return found;
  }

  testsupport::TempFolder folder_;
};

TEST_F(SceneChainTest, AlonePlayerGoesThroughTheMenusIntoTheMap) {
  engine::log::Capture log;
  const RunOptions options = Game(12);
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options);
  EXPECT_EQ(Values(all, "local", "scene loaded", "name"),
            (std::vector<std::string>{"Intro", "Menu", "Load", "Course"}));
  EXPECT_EQ(
      Values(all, "local", "menu", "target"),
      (std::vector<std::string>{"PlayAlone", "Male", "Hat", "Course", "Play", "TapToContinue"}));
  // The character chosen in the menu plays the map.
  const std::vector<std::string> bot = Values(all, "local", "bot", "character");
  ASSERT_FALSE(bot.empty());
  EXPECT_EQ(bot.front(), "Male");
  for (const auto& entry : log.entries()) {
    EXPECT_LT(entry.level, engine::log::Level::Warn) << entry.text;
  }
}

TEST_F(SceneChainTest, AMapByBuildIndexStartsSinglePlayer) {
  RunOptions options = Game(1);
  options.map = 3;
  ASSERT_EQ(app::Run(options), 0);
  EXPECT_EQ(Values(Read(options), "local", "scene loaded", "name"),
            (std::vector<std::string>{"Course"}));
}

// Two clients over the in-process service: each types its name, connects, takes a random room,
// and both end in the one room's map, its first client as the master that loaded it.
TEST_F(SceneChainTest, ClientsGoThroughTheLobbyIntoOneRoomsMap) {
  RunOptions options = Game(12);
  options.clients = 2;
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options);
  std::vector<std::string> rooms;
  for (const char* client : {"client1", "client2"}) {
    SCOPED_TRACE(client);
    EXPECT_EQ(Values(all, client, "scene loaded", "name"),
              (std::vector<std::string>{"Intro", "Menu", "Course"}));
    const std::vector<std::string> targets = Values(all, client, "menu", "target");
    EXPECT_EQ(targets, (std::vector<std::string>{"PlayOnline", "Male", "Hat", "Course", "Nickname",
                                                 "Region", "Connect", "RandomGame"}));
    const std::vector<std::string> online = Values(all, client, "online", "what");
    EXPECT_EQ(online, (std::vector<std::string>{"joined", "spawned"}));
    for (const auto& r : all) {
      if (r.value("client", "") == client && r.value("what", "") == "joined") {
        rooms.push_back(r.value("room", ""));
      }
    }
  }
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_FALSE(rooms[0].empty());
  EXPECT_EQ(rooms[0], rooms[1]);
}

TEST(SceneChainOptions, OnlineFlagsAreCheckedBeforeAnythingRuns) {
  struct Case {
    const char* name;
    void (*set)(RunOptions&);
    const char* message;  // empty: the options can run
  };
  const Case cases[] = {
      {"a server", [](RunOptions& o) { o.online = "127.0.0.1:5055"; }, ""},
      {"no port", [](RunOptions& o) { o.online = "127.0.0.1"; }, "--online 127.0.0.1: expected"},
      {"port zero", [](RunOptions& o) { o.online = "localhost:0"; }, "expected HOST:PORT"},
      {"port too big", [](RunOptions& o) { o.online = "localhost:70000"; }, "expected HOST:PORT"},
      {"unknown region", [](RunOptions& o) { o.region = "mars"; }, "--region mars: one of"},
      {"empty name",
       [](RunOptions& o) {
         o.online = "h:1";
         o.name = "";
       },
       "--name : 1 to 24"},
      {"control character in the name",
       [](RunOptions& o) {
         o.online = "h:1";
         o.name = "a\nb";
       },
       "--name a?b"},
      {"online with clients",
       [](RunOptions& o) {
         o.online = "h:1";
         o.clients = 2;
       },
       "--online and --regions play one client"},
      {"a server and a region file",
       [](RunOptions& o) {
         o.online = "h:1";
         o.regionsFile = "regions.json";
       },
       "give one"},
      {"map online",
       [](RunOptions& o) {
         o.map = 3;
         o.clients = 2;
       },
       "--map starts a map single-player"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    c.set(options);
    const std::string error = CheckOptions(options);
    if (*c.message == '\0') {
      EXPECT_EQ(error, "") << c.name;
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
  }
}

// The region settings file is outside input: one that cannot be read runs nothing and says why.
TEST(SceneChainOptions, ARegionFileThatCannotBeReadRunsNothing) {
  engine::log::Capture log;
  RunOptions options;
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.regionsFile = "no/such/regions.json";
  options.seconds = 1;
  EXPECT_EQ(app::Run(options), 2);
  EXPECT_TRUE(log.Contains("no/such/regions.json: cannot be read"));
}

}  // namespace
}  // namespace cumbre::app
