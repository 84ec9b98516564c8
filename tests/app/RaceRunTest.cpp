// Whole races through `cumbre`: the race fixture of tests/fixtures/multiplayer/race.json (the
// course's HUD and race status on a straight track, a start line whose trigger raises StartGame
// and a finish line whose trigger raises FinishGame on every client a character reaches it on)
// played by the bots, single-player and with eight clients over lossy, slow links; and eight
// clients meeting in one room through the lobby's screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

namespace cumbre::app {
namespace {

using Records = std::vector<nlohmann::json>;

class RaceRunTest : public ::testing::Test {
 protected:
  RaceRunTest() : folder_("race-run") {}

  RunOptions Race(int clients, float seconds) const {
    RunOptions options;
    options.baseFolder = CUMBRE_SOURCE_DIR;
    options.scene =
        (std::filesystem::path(CUMBRE_SOURCE_DIR) / "tests/fixtures/multiplayer/race.json")
            .string();
    options.clients = clients;
    options.seconds = seconds;
    options.logLevel = "info";
    options.eventsFile = (folder_.path() / "race.events.jsonl").string();
    return options;
  }
  static Records Read(const RunOptions& options) {
    Records records;
    std::ifstream in(options.eventsFile);
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
  }
  // Each client's records of one kind.
  static std::map<std::string, Records> ByClient(const Records& all, const std::string& kind) {
    std::map<std::string, Records> found;
    for (const auto& r : all) {
      if (r.value("kind", "") == kind) found[r.value("client", "")].push_back(r);
    }
    return found;
  }

  testsupport::TempFolder folder_;
};

// The bot runs through the start line and on through the finish line; the celebration ends the
// race, the board shows, and the run prints the board and the stopwatch.
TEST_F(RaceRunTest, ASinglePlayerRaceRunsFromTheStartLineToTheScoreboard) {
  engine::log::Capture log;
  const RunOptions options = Race(1, 6);
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options);
  const auto boards = ByClient(all, "scoreboard");
  ASSERT_EQ(boards.size(), 1u);
  const Records& shown = boards.at("local");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["rows"], nlohmann::json::parse(R"([{"place": 1, "nickname": "unknow",
      "time": "00:00:01", "finished": true}])"));
  EXPECT_EQ(ByClient(all, "race start").at("local").size(), 1u);
  EXPECT_EQ(ByClient(all, "finish").at("local").size(), 1u);
  EXPECT_TRUE(log.Contains("local: scoreboard: 1. unknow 00:00:01; stopwatch "));
  EXPECT_TRUE(log.Contains("(finish 00:00:01, best 00:00:01)"));
}

// `make run`: the game from its first loading scene, the bot through the menus and the whole
// course to the endurance point, which ends the race; the run stops by itself a few seconds
// after the board shows, well before its --seconds, and prints the board and the stopwatch.
TEST_F(RaceRunTest, TheGameFromItsFirstSceneRunsTheWholeCourseToTheScoreboard) {
  engine::log::Capture log;
  RunOptions options = Race(1, 240);
  options.scene.clear();
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options);
  EXPECT_EQ(ByClient(all, "race start").at("local").size(), 1u);
  const auto boards = ByClient(all, "scoreboard");
  ASSERT_EQ(boards.count("local"), 1u);
  ASSERT_EQ(boards.at("local").size(), 1u);
  const nlohmann::json& rows = boards.at("local")[0]["rows"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]["finished"].get<bool>());
  EXPECT_LT(all.back().value("time", 0.0f), options.seconds);
  EXPECT_TRUE(log.Contains("the race is over: the run ends 3 s after the scoreboard shows"));
  EXPECT_TRUE(log.Contains("local: scoreboard: 1. unknow "));
  EXPECT_TRUE(log.Contains("; stopwatch "));
}

// Every client finishes when the first character reaches the line there, each with its own
// stopwatch's time; the times travel with the finishes, so every client ranks the same board.
TEST_F(RaceRunTest, EightClientsOverLossySlowLinksShowTheSameScoreboard) {
  engine::log::Capture log;
  RunOptions options = Race(8, 9);
  options.seed = 11;
  options.loss = 0.1;
  options.latencyMs = 50;
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options);
  const auto boards = ByClient(all, "scoreboard");
  ASSERT_EQ(boards.size(), 8u);
  const nlohmann::json& first = boards.begin()->second.at(0)["rows"];
  ASSERT_EQ(first.size(), 8u);
  std::set<std::string> names;
  for (const auto& row : first) {
    EXPECT_TRUE(row["finished"].get<bool>());
    names.insert(row["nickname"].get<std::string>());
  }
  EXPECT_EQ(names.size(), 8u);
  for (const auto& [client, shown] : boards) {
    SCOPED_TRACE(client);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["rows"], first);
  }
  for (const auto& [client, finishes] : ByClient(all, "finish")) {
    EXPECT_EQ(finishes.size(), 8u) << client;
  }
  EXPECT_EQ(log.Count(": scoreboard: 1. "), 8u);
}

// More players than a random room seats: the first client creates the run's room by name for
// all of them, the others join it by name, each through the lobby's screens.
TEST_F(RaceRunTest, EightClientsMeetInOneRoomThroughTheLobby) {
  RunOptions options = Race(8, 4);
  options.scene.clear();
  options.logLevel = "warn";
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options);
  std::set<int> actors;
  for (const auto& r : all) {
    if (r.value("kind", "") != "online" || r.value("what", "") != "joined") continue;
    EXPECT_EQ(r.value("room", ""), "race");
    actors.insert(r.value("actor", 0));
  }
  EXPECT_EQ(actors.size(), 8u);
  const auto menus = ByClient(all, "menu");
  auto targets = [&](const std::string& client) {
    std::vector<std::string> found;
    for (const auto& r : menus.at(client)) found.push_back(r.value("target", ""));
    return std::vector<std::string>(found.end() - 4, found.end());
  };
  EXPECT_EQ(targets("client1"),
            (std::vector<std::string>{"CreateGame", "RoomName", "MaxPlayers", "Create"}));
  EXPECT_EQ(targets("client5"),
            (std::vector<std::string>{"Connect", "JoinGame", "JoinRoomName", "Join"}));
}

}  // namespace
}  // namespace cumbre::app
