// The race from the start line to the scoreboard on the race fixture
// (tests/fixtures/multiplayer/race.json), played by the bots: single-player, and eight clients in
// one room of the in-process service over links with 10% loss and 50 ms latency. The figures are
// game seconds per wall second and, with eight players, the mean and 99th-percentile wall time of
// one client's frame.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "bench/app/CourseRace.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace {

constexpr int kFps = 60;
constexpr float kRaceSeconds = 9;
constexpr int kPlayers = 8;

cumbre::app::RunOptions RaceOptions(int players) {
  cumbre::app::RunOptions options = cumbre::bench::CourseRaceOptions(players, kFps);
  options.scene = std::string(CUMBRE_SOURCE_DIR) + "/tests/fixtures/multiplayer/race.json";
  options.seconds = kRaceSeconds;
  options.logLevel = "error";
  options.loss = players > 1 ? 0.1 : 0;
  options.latencyMs = players > 1 ? 50 : 0;
  return options;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_SinglePlayerRace(benchmark::State& state) {
  const cumbre::app::RunOptions options = RaceOptions(1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (cumbre::app::Run(options) != 0) return state.SkipWithError("the race did not run");
    const double wall = Seconds(start);
    state.counters["game_s_per_wall_s"] = kRaceSeconds / wall;
    fmt::print("single-player race: {:.0f} s of game time in {:.3f} s, {:.0f}x real time\n",
               kRaceSeconds, wall, kRaceSeconds / wall);
  }
}
BENCHMARK(BM_SinglePlayerRace)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_EightPlayerRace(benchmark::State& state) {
  const cumbre::app::RunOptions options = RaceOptions(kPlayers);
  for (auto _ : state) {
    cumbre::app::OnlineRace race(options, nullptr);
    if (!race.Prepare()) return state.SkipWithError("the race cannot start");
    std::vector<double> frames;
    const long count = cumbre::app::FrameCount(options);
    const auto start = std::chrono::steady_clock::now();
    for (long f = 0; f < count; ++f) {
      race.Frame();
      frames.push_back(race.FrameSeconds(0));
    }
    const double wall = Seconds(start);
    race.Finish();
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double t : frames) sum += t;
    const double mean = sum / static_cast<double>(frames.size());
    const double p99 = frames[frames.size() * 99 / 100];
    state.counters["game_s_per_wall_s"] = kRaceSeconds / wall;
    state.counters["client_frame_mean_ms"] = mean * 1000;
    state.counters["client_frame_p99_ms"] = p99 * 1000;
    fmt::print(
        "{} players: {:.0f} s of game time in {:.2f} s, {:.1f}x real time; one client's frame "
        "{:.3f} ms mean, {:.3f} ms at the 99th percentile\n",
        kPlayers, kRaceSeconds, wall, kRaceSeconds / wall, mean * 1000, p99 * 1000);
  }
}
BENCHMARK(BM_EightPlayerRace)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
