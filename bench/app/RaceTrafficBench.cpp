// What each player's link carries while eight players race the course in one room: the game of
// `cumbre --clients 8` on the in-process service, counted at the in-process network as the
// transports hand their datagrams over (payload bytes, without the transport's own headers).
// The figures are kbit/s up and down per player, set beside the budget of 20 up and 80 down.
//
// Every character's view observes its state stream (SmoothSyncMovement), so this is the game's
// own traffic: the streams, the calls of the route (ground, crouch, pick-ups) and the room's own.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/app/CourseRace.h"

namespace {

constexpr int kPlayers = 8;
constexpr int kFps = 60;
constexpr float kSettleSeconds = 1;
// The whole route: the bots finish it in about 17 s.
constexpr float kMeasureSeconds = 18;
constexpr float kStartUpSeconds = 20;
constexpr double kUpBudgetKbps = 20;
constexpr double kDownBudgetKbps = 80;

void Run(cumbre::app::OnlineRace& race, float seconds) {
  for (long frame = std::lround(seconds * kFps); frame > 0; --frame) race.Frame();
}

double Kbps(uint64_t bytes) {
  return static_cast<double>(bytes) * 8 / 1000 / kMeasureSeconds;
}

void BM_EightPlayerRaceTraffic(benchmark::State& state) {
  const cumbre::app::RunOptions options = cumbre::bench::CourseRaceOptions(kPlayers, kFps);
  for (auto _ : state) {
    cumbre::app::OnlineRace race(options, nullptr);
    if (const char* error = cumbre::bench::StartRace(race, kFps, kStartUpSeconds))
      return state.SkipWithError(error);
    Run(race, kSettleSeconds);
    const auto before = race.service().network().ClientStats();
    Run(race, kMeasureSeconds);
    const auto after = race.service().network().ClientStats();
    std::vector<double> up, down;
    for (size_t i = 0; i < after.size(); ++i) {
      up.push_back(Kbps(after[i].bytesToServer - before[i].bytesToServer));
      down.push_back(Kbps(after[i].bytesToClients - before[i].bytesToClients));
    }
    const auto mean = [](const std::vector<double>& v) {
      double sum = 0;
      for (double x : v) sum += x;
      return sum / static_cast<double>(v.size());
    };
    const double maxUp = *std::max_element(up.begin(), up.end());
    const double maxDown = *std::max_element(down.begin(), down.end());
    state.counters["up_kbps"] = mean(up);
    state.counters["up_kbps_max"] = maxUp;
    state.counters["down_kbps"] = mean(down);
    state.counters["down_kbps_max"] = maxDown;
    fmt::print("{} players, {:.0f} s of racing\n", kPlayers, kMeasureSeconds);
    const auto line = [](const char* way, double kbps, double max, double budget) {
      fmt::print("  {} {:.0f} B/s = {:.2f} kbit/s per player (max {:.2f}); budget {:.0f} kbit/s\n",
                 way, kbps * 1000 / 8, kbps, max, budget);
    };
    line("up:  ", mean(up), maxUp, kUpBudgetKbps);
    line("down:", mean(down), maxDown, kDownBudgetKbps);
    race.Finish();
  }
}
BENCHMARK(BM_EightPlayerRaceTraffic)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
