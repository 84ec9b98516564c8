// Whole races to the scoreboard, played by the bots: on the course (scenes/course.json, from the
// first step to the endurance point) single-player, and with eight clients in one room of the
// in-process service over links with 10% loss and 50 ms latency; and the same on the short race
// fixture (tests/fixtures/multiplayer/race.json). Each run ends as `cumbre` ends it, a few
// seconds after every client's board shows. The figures are game seconds per wall second and,
// with eight players, the mean and 99th-percentile wall time of one client's frame.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "bench/app/CourseRace.h"
#include "engine/core/Context.h"

namespace {

constexpr int kFps = 60;
constexpr int kPlayers = 8;
constexpr const char* kCourse = "scenes/course.json";
constexpr const char* kFixture = "tests/fixtures/multiplayer/race.json";

// `scene` under the source folder, raced by `players` for at most `seconds`.
cumbre::app::RunOptions RaceOptions(const char* scene, int players, float seconds) {
  cumbre::app::RunOptions options = cumbre::bench::CourseRaceOptions(players, kFps);
  options.scene = std::string(CUMBRE_SOURCE_DIR) + "/" + scene;
  options.seconds = seconds;
  options.logLevel = "error";
  options.loss = players > 1 ? 0.1 : 0;
  options.latencyMs = players > 1 ? 50 : 0;
  return options;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void SinglePlayerRace(benchmark::State& state, const char* scene, float seconds) {
  const cumbre::app::RunOptions options = RaceOptions(scene, 1, seconds);
  for (auto _ : state) {
    engine::Context ctx("local", options.seed);
    engine::ContextScope scope(ctx);
    const auto start = std::chrono::steady_clock::now();
    if (cumbre::app::PlayHeadless(ctx, options) != 0) {
      return state.SkipWithError("the race did not run");
    }
    const double wall = Seconds(start);
    if (!cumbre::app::RaceOver(ctx)) return state.SkipWithError("the race did not end");
    const double game = ctx.clock().time();
    state.counters["game_s_per_wall_s"] = game / wall;
    fmt::print("single-player race on {}: {:.1f} s of game time in {:.3f} s, {:.0f}x real time\n",
               scene, game, wall, game / wall);
  }
}
BENCHMARK_CAPTURE(SinglePlayerRace, Course, kCourse, 240.0f)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SinglePlayerRace, Fixture, kFixture, 9.0f)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Every client's frame of the race is one sample of "one client's frame".
void EightPlayerRace(benchmark::State& state, const char* scene, float seconds) {
  const cumbre::app::RunOptions options = RaceOptions(scene, kPlayers, seconds);
  for (auto _ : state) {
    cumbre::app::OnlineRace race(options, nullptr);
    if (!race.Prepare()) return state.SkipWithError("the race cannot start");
    std::vector<double> frames;
    cumbre::app::RunFrames count(options);
    long played = 0;
    const auto start = std::chrono::steady_clock::now();
    while (count.Next([&] { return race.EveryRaceOver(); })) {
      race.Frame();
      ++played;
      for (size_t i = 0; i < race.ClientCount(); ++i) frames.push_back(race.FrameSeconds(i));
    }
    const double wall = Seconds(start);
    const bool over = race.EveryRaceOver();
    race.Finish();
    if (!over) return state.SkipWithError("the race did not end on every client");
    std::sort(frames.begin(), frames.end());
    const double mean =
        std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    const double p99 = frames[frames.size() * 99 / 100];
    const double game = static_cast<double>(played) / kFps;
    state.counters["game_s_per_wall_s"] = game / wall;
    state.counters["client_frame_mean_ms"] = mean * 1000;
    state.counters["client_frame_p99_ms"] = p99 * 1000;
    fmt::print(
        "{} players on {}: {:.1f} s of game time in {:.2f} s, {:.1f}x real time; one client's "
        "frame {:.3f} ms mean, {:.3f} ms at the 99th percentile\n",
        kPlayers, scene, game, wall, game / wall, mean * 1000, p99 * 1000);
  }
}
BENCHMARK_CAPTURE(EightPlayerRace, Course, kCourse, 300.0f)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(EightPlayerRace, Fixture, kFixture, 9.0f)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
