// The end of an eight-player race on the course, as `cumbre --clients 8` plays it over links with
// 10% loss and 50 ms latency: every bot starts by the train, and all of them share its one lever
// (whose first pull starts the race), its one turret and its one upgrade station, each bot giving
// up what another holds after its timeout; then over the wall, up the beds and the summit to the
// endurance point, where the first to hold out ends the race for everyone. Every client shows
// the same scoreboard of all eight.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "frame/ManageGame.h"

namespace cumbre::app {
namespace {

constexpr int kPlayers = 8;
// The first waypoint of the stretch each bot plays.
constexpr const char* kStretchStart = "LocomotiveBoard";
// How far apart the bots start, in a row along the platform.
constexpr float kSpacing = 0.7f;

class CourseRaceOnlineTest : public ::testing::Test {
 protected:
  CourseRaceOnlineTest() {
    RegisterTypes();
    options_.baseFolder = CUMBRE_SOURCE_DIR;
    options_.scene = (std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes/course.json").string();
    options_.clients = kPlayers;
    options_.seed = 7;
    options_.loss = 0.1;
    options_.latencyMs = 50;
    options_.seconds = 150;
    // `--fps 30`: the same game time in half the frames, as the test also runs sanitized.
    options_.fps = 30;
    options_.logLevel = "warn";
  }

  // Each client's journal, from the moment it is readied.
  void Listen() {
    records_.resize(race_.ClientCount());
    for (size_t i = 0; i < race_.ClientCount(); ++i) {
      race_.ClientContext(i).journal().SetSink(
          [this, i](const nlohmann::json& record) { records_[i].push_back(record); });
    }
  }

  // Once a client's character is in, its bot plays the route from the train's stretch on, from
  // a place of its own on the platform before it.
  void StartStretch(size_t client) {
    engine::Context& ctx = race_.ClientContext(client);
    engine::ContextScope scope(ctx);
    const ManageGame* game = ManageGame::mg.get().get();
    if (started_.count(client) || !game || !game->jugador) return;
    BotRoute* route = FindRoute(ctx);
    ASSERT_NE(route, nullptr);
    std::vector<BotWaypoint>& all = route->waypoints;
    size_t first = 1;
    while (first < all.size() && all[first].point->object().name() != kStretchStart) ++first;
    ASSERT_LT(first, all.size());
    const float along = kSpacing * (static_cast<float>(client) - (kPlayers - 1) / 2.0f);
    game->jugador->transform().SetPosition(all[first - 1].point->position() +
                                           engine::Vec3(0, 0, along));
    all.erase(all.begin(), all.begin() + static_cast<long>(first));
    started_.insert(client);
  }

  // Plays the race as the program does, until it ends the run by itself or time is up.
  void Play() {
    ASSERT_TRUE(race_.Prepare());
    Listen();
    RunFrames frames(options_);
    while (frames.Next([&] { return race_.EveryRaceOver(); })) {
      race_.Frame();
      for (size_t i = 0; i < race_.ClientCount(); ++i) ASSERT_NO_FATAL_FAILURE(StartStretch(i));
    }
  }

  std::vector<nlohmann::json> Of(size_t client, const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const auto& r : records_[client]) {
      if (r.value("kind", "") == kind) found.push_back(r);
    }
    return found;
  }

  // Declared before the race, whose clients record into them until they are gone.
  std::vector<std::vector<nlohmann::json>> records_;
  std::set<size_t> started_;
  RunOptions options_;
  OnlineRace race_{options_, nullptr};
};

TEST_F(CourseRaceOnlineTest, EightBotsShareTheTrainAndEveryClientShowsTheSameScoreboard) {
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_EQ(started_.size(), static_cast<size_t>(kPlayers));
  ASSERT_TRUE(race_.EveryRaceOver());
  const auto first = Of(0, "scoreboard");
  ASSERT_EQ(first.size(), 1u);
  const nlohmann::json& rows = first[0]["rows"];
  ASSERT_EQ(rows.size(), static_cast<size_t>(kPlayers));
  std::set<std::string> names;
  for (const auto& row : rows) {
    EXPECT_TRUE(row["finished"].get<bool>());
    names.insert(row["nickname"].get<std::string>());
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kPlayers));
  for (size_t i = 0; i < race_.ClientCount(); ++i) {
    SCOPED_TRACE(race_.ClientContext(i).name());
    EXPECT_EQ(Of(i, "race start").size(), 1u);
    const auto shown = Of(i, "scoreboard");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["rows"], rows);
  }
}

}  // namespace
}  // namespace cumbre::app
