// How far a replicated character strays from its owner: two clients race the course online in
// one process, each bot playing its own character through its input, and after every frame the
// distance between each character (on its owner's client) and its copy (on the other client) is
// measured, over the whole route, under the link conditions of a phone's connection.
//
// A copy follows the owner's state stream, written 10 times a second, and closes
// SmoothingDelay (5) x dt of the gap to the last position it received each frame: a time
// constant of 0.2 s. Behind an owner going at speed v it trails by about v x (0.2 s, the
// smoothing, + up to 0.1 s, the age of the last datagram, + the latency); a lost or late
// datagram leaves the target one more interval (0.1 s) behind, and the jitter adds its own
// delay. The fastest the bots go is the run, 5.5 m/s; the vault's glide and the landing of a
// jump add their own catch-up. Each row's bound is that trail at the run's speed with a margin
// for the glides, rounded up to a quarter metre.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageGame.h"
#include "player/controlador.h"

namespace cumbre::app {
namespace {

struct Link {
  const char* name;
  int latencyMs;
  int jitterMs;
  double loss;
  double reorder;
  float boundMetres;
};

constexpr int kFps = 60;
constexpr float kRouteSeconds = 20;

engine::Vec3 OwnPosition(engine::Context& ctx) {
  engine::ContextScope scope(ctx);
  ManageGame* game = ManageGame::mg.get().get();
  return game && game->jugador ? game->jugador->transform().position() : engine::Vec3(0);
}

// The position of the copy, in `ctx`, of the character that `actor` owns; false when there is none.
bool CopyPosition(engine::Context& ctx, int32_t actor, engine::Vec3& out) {
  engine::ContextScope scope(ctx);
  for (controlador* c : ctx.world().FindComponents<controlador>()) {
    const auto* view = c->GetComponent<engine::net::NetworkView>();
    if (!view || view->isMine() || view->owner() != actor) continue;
    out = c->transform().position();
    return true;
  }
  return false;
}

int32_t Actor(engine::Context& ctx) {
  return engine::net::RoomClient::Of(ctx).LocalActor();
}

class ReplicationBoundsTest : public ::testing::TestWithParam<Link> {};

TEST_P(ReplicationBoundsTest, ACopyStaysWithinItsBoundOfItsOwner) {
  const Link& link = GetParam();
  RegisterTypes();
  RunOptions options;
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.scene = (std::filesystem::path(CUMBRE_SOURCE_DIR) / "scenes" / "course.json").string();
  options.clients = 2;
  options.fps = kFps;
  options.seed = 3;
  options.logLevel = "warn";
  options.latencyMs = link.latencyMs;
  options.jitterMs = link.jitterMs;
  options.loss = link.loss;
  options.reorder = link.reorder;
  OnlineRace race(options, nullptr);
  ASSERT_TRUE(race.Prepare());
  for (int f = 0; f < 10 * kFps && !race.EveryonePlaying(); ++f) race.Frame();
  ASSERT_TRUE(race.EveryonePlaying());
  // The last to spawn reaches the others' worlds.
  for (int f = 0; f < kFps / 2; ++f) race.Frame();

  float worst = 0;
  long measured = 0;
  for (long f = 0; f < static_cast<long>(kRouteSeconds * kFps); ++f) {
    race.Frame();
    for (size_t owner = 0; owner < 2; ++owner) {
      engine::Context& own = race.ClientContext(owner);
      engine::Context& other = race.ClientContext(1 - owner);
      engine::Vec3 copy;
      if (!CopyPosition(other, Actor(own), copy)) continue;
      worst = std::max(worst, glm::length(copy - OwnPosition(own)));
      ++measured;
    }
  }
  EXPECT_EQ(measured, 2 * static_cast<long>(kRouteSeconds * kFps));
  EXPECT_LE(worst, link.boundMetres) << link.name;
  EXPECT_EQ(race.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ReplicationBoundsTest,
    // Trail at 5.5 m/s, plus 0.5 m for the glides: 5.5 x (0.2 + 0.1) = 1.65; with 0.1 s of
    // latency 2.2; with 20 ms of jitter and 5% of datagrams lost, one more interval and the
    // jitter: 2.86; with 10% of datagrams late, one more interval: 2.75.
    ::testing::Values(Link{"NoFaults", 0, 0, 0, 0, 2.25f}, Link{"Latency100", 100, 0, 0, 0, 2.75f},
                      Link{"Latency100Jitter20Loss5", 100, 20, 0.05, 0, 3.5f},
                      Link{"Latency100Reorder10", 100, 0, 0, 0.1, 3.25f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cumbre::app
