// `cumbre --clients N`: N clients race the course in one room of the in-process service, each
// its own context and bot, over stepped game time. Every client connects, joins the one room,
// spawns its character on its own start point, sees the others' copies arrive, move, crouch and
// land, and every claim of an object, in the owner's order; its bot plays its route; every record
// names its client; a seed replays the run exactly; bad flags run nothing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "tests/support/TempFolder.h"

namespace cumbre::app {
namespace {

using Records = std::vector<nlohmann::json>;

class OnlineRunTest : public ::testing::Test {
 protected:
  OnlineRunTest() : folder_("online-run") {}

  RunOptions Course(int clients, float seconds) const {
    RunOptions options;
    options.baseFolder = CUMBRE_SOURCE_DIR;
    options.scene = (std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes" / "course.json").string();
    options.clients = clients;
    options.seconds = seconds;
    options.logLevel = "warn";
    options.eventsFile = (folder_.path() / "run.events.jsonl").string();
    return options;
  }

  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static Records Read(const std::string& path) {
    Records records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
  }
  static Records Of(const Records& all, const std::string& client, const std::string& kind) {
    Records found;
    for (const auto& r : all) {
      if (r.value("client", "") == client && r.value("kind", "") == kind) found.push_back(r);
    }
    return found;
  }
  static std::set<std::string> Nicknames(const Records& records, const std::string& what) {
    std::set<std::string> names;
    for (const auto& r : records) {
      if (r.value("what", "") == what) names.insert(r.value("nickname", ""));
    }
    return names;
  }

  // What the owner's bot did, in its order: moving off, each crouch, each landing, and each press
  // of the pick-up button that claimed its object.
  static std::vector<std::string> Did(const Records& all, const std::string& client,
                                      const std::string& nickname) {
    std::set<std::string> claimed;
    for (const auto& r : Of(all, client, "world")) {
      if (r.value("what", "") == "object used" && r.value("user", "") == nickname)
        claimed.insert(r.value("object", ""));
    }
    std::vector<std::string> did;
    for (const auto& r : all) {
      if (r.value("client", "") != client) continue;
      const std::string kind = r.value("kind", ""), what = r.value("what", "");
      if (kind == "landing") did.push_back("lands");
      if (kind != "bot") continue;
      if (what == "start") did.push_back("moves");
      if (what == "crouch") did.push_back("crouches");
      if (what == "pickup" && claimed.contains(r.value("object", "")))
        did.push_back("claims " + r.value("object", ""));
    }
    return did;
  }
  // What a client saw the owner's character do, in the order it saw it.
  static std::vector<std::string> Saw(const Records& all, const std::string& client,
                                      const std::string& nickname) {
    std::vector<std::string> saw;
    for (const auto& r : all) {
      if (r.value("client", "") != client) continue;
      const std::string kind = r.value("kind", ""), what = r.value("what", "");
      if (kind == "remote player" && r.value("nickname", "") == nickname &&
          (what == "moves" || what == "crouches" || what == "lands"))
        saw.push_back(what);
      if (kind == "world" && what == "object used" && r.value("user", "") == nickname)
        saw.push_back("claims " + r.value("object", ""));
    }
    return saw;
  }
  // Every use of an object a client saw, in its order.
  static std::vector<std::string> Uses(const Records& all, const std::string& client) {
    std::vector<std::string> uses;
    for (const auto& r : Of(all, client, "world"))
      uses.push_back(
          fmt::format("{} {} {}", r.value("user", ""), r.value("what", ""), r.value("object", "")));
    return uses;
  }

  testsupport::TempFolder folder_;
};

// Client K spawns on start point K: two rows of eight, one metre apart, the first at the origin.
engine::Vec3 StartPoint(int k) {
  constexpr float kX[] = {0, 1, -1, 2, -2, 3, -3, 4};
  return {kX[(k - 1) % 8], 0, k <= 8 ? 0.0f : -1.5f};
}

// Twenty seconds take every bot along the whole route: each claims what it can of the flag and
// rings the bell, and every client sees every other move, claim, crouch and land in the order
// the owner did it, and every use of an object in one order.
TEST_F(OnlineRunTest, EveryClientSeesTheOthersMoveCrouchLandAndClaimInTheOwnersOrder) {
  for (int clients : {2, 3}) {
    SCOPED_TRACE(clients);
    const RunOptions options = Course(clients, 20);
    ASSERT_EQ(app::Run(options), 0);
    const Records all = Read(options.eventsFile);
    const std::vector<std::string> uses = Uses(all, "client1");
    // The first to press takes the flag; every bot rings the bell.
    ASSERT_EQ(uses.size(), 1u + clients);
    EXPECT_EQ(uses[0], "Bot1 object used Flag");
    for (int j = 1; j <= clients; ++j) {
      const std::string owner = fmt::format("client{}", j), nickname = fmt::format("Bot{}", j);
      SCOPED_TRACE(owner);
      EXPECT_EQ(Uses(all, owner), uses);
      EXPECT_TRUE(Of(all, owner, "error").empty());
      const Records start = Of(all, owner, "bot");
      ASSERT_FALSE(start.empty());
      EXPECT_EQ(start[0]["what"], "start");
      const engine::Vec3 at = StartPoint(j);
      EXPECT_EQ(start[0]["position"], nlohmann::json::array({at.x, at.y, at.z}));

      const std::vector<std::string> did = Did(all, owner, nickname);
      for (const char* step : {"moves", "crouches", "lands", "claims Bell"})
        EXPECT_NE(std::find(did.begin(), did.end(), step), did.end()) << step;
      for (int i = 1; i <= clients; ++i) {
        if (i == j) continue;
        EXPECT_EQ(Saw(all, fmt::format("client{}", i), nickname), did) << "seen by client" << i;
      }
    }
  }
}

// Six seconds take every bot over the first obstacle, so each copy has glided after its owner.
TEST_F(OnlineRunTest, EveryClientJoinsOneRoomSpawnsSeesTheOthersAndPlays) {
  for (int clients : {2, 3}) {
    SCOPED_TRACE(clients);
    const RunOptions options = Course(clients, 6);
    ASSERT_EQ(app::Run(options), 0);
    const Records all = Read(options.eventsFile);
    std::set<std::string> names, nicknames;
    for (int i = 1; i <= clients; ++i) {
      names.insert(fmt::format("client{}", i));
      nicknames.insert(fmt::format("Bot{}", i));
    }
    for (const auto& record : all)
      EXPECT_TRUE(names.contains(record.value("client", ""))) << record;

    for (int i = 1; i <= clients; ++i) {
      const std::string client = fmt::format("client{}", i), nickname = fmt::format("Bot{}", i);
      SCOPED_TRACE(client);
      std::set<std::string> others = nicknames;
      others.erase(nickname);

      const Records online = Of(all, client, "online");
      ASSERT_EQ(online.size(), 2u);
      EXPECT_EQ(online[0]["what"], "joined");
      EXPECT_EQ(online[0]["actor"], i);
      EXPECT_EQ(online[0]["master"], i == 1);
      EXPECT_EQ(online[1]["what"], "spawned");
      EXPECT_EQ(online[1]["bot"], true);
      EXPECT_EQ(Of(all, client, "scene loaded").size(), 1u);

      const Records seen = Of(all, client, "remote player");
      EXPECT_EQ(Nicknames(seen, "appeared"), others);
      EXPECT_EQ(Nicknames(seen, "moves"), others);
      EXPECT_TRUE(Nicknames(seen, "gone").empty());

      EXPECT_GE(Of(all, client, "waypoint").size(), 2u);
      EXPECT_EQ(Of(all, client, "vault").size(), 1u);
      const Records summary = Of(all, client, "client summary");
      ASSERT_EQ(summary.size(), 1u);
      EXPECT_EQ(summary[0]["stage"], "playing");
      EXPECT_EQ(summary[0]["others"].get<std::set<std::string>>(), others);
    }
  }
}

// With faults on every link, one seed gives the same events file byte for byte, claims included;
// another seed gives another run.
TEST_F(OnlineRunTest, ASeedReplaysTheRunExactly) {
  RunOptions options = Course(2, 20);
  options.latencyMs = 80;
  options.jitterMs = 30;
  options.loss = 0.05;
  options.reorder = 0.05;
  std::vector<std::string> runs;
  for (uint64_t seed : {5, 5, 6}) {
    options.seed = seed;
    ASSERT_EQ(app::Run(options), 0);
    runs.push_back(Text(options.eventsFile));
  }
  EXPECT_NE(runs[0].find("\"object used\""), std::string::npos);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
}

TEST_F(OnlineRunTest, OneClientIsTheSinglePlayerRun) {
  const RunOptions options = Course(1, 0.5f);
  ASSERT_EQ(app::Run(options), 0);
  const Records all = Read(options.eventsFile);
  ASSERT_FALSE(all.empty());
  for (const auto& record : all) {
    EXPECT_EQ(record.value("client", ""), "local") << record;
    EXPECT_NE(record.value("kind", ""), "online") << record;
  }
}

struct BadOptions {
  const char* name;
  void (*change)(RunOptions&);
  const char* message;
};

// Each is refused before anything runs: the run exits with status two, says which flag and
// what it accepts, and writes no events file.
TEST_F(OnlineRunTest, FlagsOutOfBoundsRunNothing) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const BadOptions cases[] = {
      {"no clients", [](RunOptions& o) { o.clients = 0; },
       "--clients 0: from 1 to 16 clients run in one process; nothing runs"},
      {"too many clients", [](RunOptions& o) { o.clients = 17; }, "--clients 17: from 1 to 16"},
      {"negative loss", [](RunOptions& o) { o.loss = -0.1; },
       "--loss -0.1: a chance from 0 to 1; nothing runs"},
      {"loss above one", [](RunOptions& o) { o.loss = 1.5; }, "--loss 1.5: a chance from 0 to 1"},
      {"loss not a number", [](RunOptions& o) { o.loss = kNan; }, "--loss nan: a chance"},
      {"reorder above one", [](RunOptions& o) { o.reorder = 2; }, "--reorder 2: a chance"},
      {"negative latency", [](RunOptions& o) { o.latencyMs = -1; },
       "--latency -1: milliseconds from 0 to 2000; nothing runs"},
      {"latency too long", [](RunOptions& o) { o.latencyMs = 2001; }, "--latency 2001"},
      {"jitter too long", [](RunOptions& o) { o.jitterMs = 5000; }, "--jitter 5000"},
      {"faults offline",
       [](RunOptions& o) {
         o.clients = 1;
         o.loss = 0.1;
       },
       "act on the links of an online run (--clients 2 or more); nothing runs"},
      {"one prefs file for two clients", [](RunOptions& o) { o.prefsFile = "p.json"; },
       "--prefs p.json: one file cannot serve 2 clients"},
      {"no seconds", [](RunOptions& o) { o.seconds = 0; }, "--seconds 0: more than 0"},
  };
  for (const BadOptions& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options = Course(2, 1);
    c.change(options);
    std::filesystem::remove(options.eventsFile);
    engine::log::Capture log;
    EXPECT_EQ(app::Run(options), 2);
    EXPECT_TRUE(log.Contains(c.message));
    EXPECT_FALSE(std::filesystem::exists(options.eventsFile));
  }
}

// The room's level loads through each client's scene list, which names files under the base
// folder: a scene elsewhere is refused before any client starts.
TEST_F(OnlineRunTest, ASceneOutsideTheBaseFolderIsRefused) {
  const std::filesystem::path scene = folder_.path() / "course.json";
  std::filesystem::copy_file(std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes" / "course.json",
                             scene);
  RunOptions options = Course(2, 1);
  options.scene = scene.string();
  engine::log::Capture log;
  EXPECT_EQ(app::Run(options), 2);
  EXPECT_TRUE(log.Contains("an online run loads its scene from under"));
}

// A run too short for the start-up is a failure, and says which client was where.
TEST_F(OnlineRunTest, ARunThatEndsBeforeEveryClientSpawnedFails) {
  RunOptions options = Course(2, 0.05f);
  engine::log::Capture log;
  EXPECT_EQ(app::Run(options), 2);
  EXPECT_TRUE(log.Contains("client1 'Bot1': never got its character"));
  EXPECT_TRUE(log.Contains("2 of 2 clients never got their character; the run failed"));
}

}  // namespace
}  // namespace cumbre::app
