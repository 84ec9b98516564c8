// What each player's link carries while eight players race the course in one room: the game of
// `cumbre --clients 8` on the in-process service, counted at the in-process network as the
// transports hand their datagrams over (payload bytes, without the transport's own headers).
// The figures are kbit/s up and down per player, set beside the budget of 20 up and 80 down.
//
// A character whose network view observes no component streams nothing; for such a template,
// each player's own character gets a stand-in with the layout of the player's state stream
// (four animator values, the position, the yaw), written at the room client's serialization
// rate, so the figure counts a streaming room either way (standIn:1; standIn:0 measures the
// game exactly as it is). A template that observes its own stream component is measured as it
// is in both.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkView.h"
#include "frame/ManageGame.h"

namespace {

constexpr int kPlayers = 8;
constexpr int kFps = 60;
constexpr float kSettleSeconds = 1;
constexpr float kMeasureSeconds = 10;
constexpr float kStartUpSeconds = 20;
constexpr double kUpBudgetKbps = 20;
constexpr double kDownBudgetKbps = 80;

// The player's state stream as the owner writes it; the other copies skip it.
class StandInStream : public engine::Component, public engine::net::StreamObserver {
 public:
  void OnSerialize(engine::net::StateStream& stream, const engine::net::Sender*) override {
    if (!stream.IsWriting()) return;
    const auto* animator = GetComponent<engine::Animator>();
    for (const char* name : {"RotarCaminar", "horizontal", "vertical", "correr"})
      stream.SendNext(engine::Value(animator ? animator->GetFloat(name) : 0.0f));
    stream.SendNext(engine::Value(transform().position()));
    stream.SendNext(engine::Value(transform().eulerAngles().y));
  }
};

// True when the stand-in went on (the character's view observed nothing).
bool StandIn(engine::Context& context) {
  engine::ContextScope scope(context);
  cumbre::ManageGame* game = cumbre::ManageGame::mg.get().get();
  engine::Object* character = game ? game->jugador.get() : nullptr;
  auto* view = character ? character->GetComponent<engine::net::NetworkView>() : nullptr;
  if (!view || !view->observed.empty()) return false;
  view->Observe(*character->AddComponent<StandInStream>());
  return true;
}

void Run(cumbre::app::OnlineRace& race, float seconds) {
  for (long frame = std::lround(seconds * kFps); frame > 0; --frame) race.Frame();
}

double Kbps(uint64_t bytes) {
  return static_cast<double>(bytes) * 8 / 1000 / kMeasureSeconds;
}

void BM_EightPlayerRaceTraffic(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Error);
  cumbre::app::RegisterTypes();
  cumbre::app::RunOptions options;
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.scene = std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json";
  options.clients = kPlayers;
  options.fps = kFps;
  for (auto _ : state) {
    cumbre::app::OnlineRace race(options, nullptr);
    if (!race.Prepare()) return state.SkipWithError("the race cannot start");
    for (long f = 0; f < std::lround(kStartUpSeconds * kFps) && !race.EveryonePlaying(); ++f)
      race.Frame();
    if (!race.EveryonePlaying()) return state.SkipWithError("not every player spawned");
    int standIns = 0;
    for (size_t i = 0; state.range(0) && i < race.ClientCount(); ++i)
      standIns += StandIn(race.ClientContext(i));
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
    fmt::print("{} players, {:.0f} s of racing, stream: {}\n", kPlayers, kMeasureSeconds,
               standIns > 0          ? "stand-in with the player stream's layout"
               : state.range(0) == 0 ? "none but the template's own"
                                     : "the template's own");
    fmt::print("  up:   {:.2f} kbit/s per player (max {:.2f}); budget {:.0f} kbit/s\n", mean(up),
               maxUp, kUpBudgetKbps);
    fmt::print("  down: {:.2f} kbit/s per player (max {:.2f}); budget {:.0f} kbit/s\n", mean(down),
               maxDown, kDownBudgetKbps);
    race.Finish();
  }
}
BENCHMARK(BM_EightPlayerRaceTraffic)
    ->ArgName("standIn")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
