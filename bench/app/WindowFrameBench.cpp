// Frames per second of the course with eight players drawn in a window: the game of
// `cumbre --clients 8` on the in-process service, the first client's view drawn each frame
// (800 by 600, its screen's size) in a window on an Xvfb of the program's own, so on Mesa's
// software rasteriser. The render's share is the time spent drawing and presenting against the
// whole frame (every client's step, the network and the draw).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/window/Window.h"
#include "engine/window/WindowInput.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 8;
constexpr int kFps = 60;
constexpr float kStartUpSeconds = 20;
constexpr float kMeasureSeconds = 10;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_EightPlayerCourseInAWindow(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Error);
  const auto& display = testsupport::XvfbDisplay::Shared();
  if (!display.ready()) return state.SkipWithError(display.error().c_str());
  cumbre::app::RegisterTypes();
  cumbre::app::RunOptions options;
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.scene = std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json";
  options.clients = kPlayers;
  options.fps = kFps;
  for (auto _ : state) {
    std::string error;
    auto window = engine::Window::Open({.width = kWidth, .height = kHeight}, error);
    if (!window) return state.SkipWithError(error.c_str());
    cumbre::app::OnlineRace race(options, nullptr);
    if (!race.Prepare()) return state.SkipWithError("the race cannot start");
    for (long f = 0; f < std::lround(kStartUpSeconds * kFps) && !race.EveryonePlaying(); ++f)
      race.Frame();
    if (!race.EveryonePlaying()) return state.SkipWithError("not every player spawned");
    engine::Context& viewed = race.ClientContext(0);
    engine::WindowInput events(viewed, kWidth, kHeight);  // drained, not fed to the game
    Clock::duration game{}, render{};
    const long frames = std::lround(kMeasureSeconds * kFps);
    for (long f = 0; f < frames; ++f) {
      const auto start = Clock::now();
      window->PumpEvents(events);
      race.Frame();
      const auto stepped = Clock::now();
      window->Draw(viewed);
      window->Present();
      render += Clock::now() - stepped;
      game += stepped - start;
    }
    const double total = Seconds(game + render);
    state.counters["fps"] = static_cast<double>(frames) / total;
    state.counters["render_share"] = Seconds(render) / total;
    fmt::print(
        "{} players, {} frames at {}x{}: {:.1f} frames/s; a frame {:.2f} ms, of which the "
        "render {:.2f} ms ({:.0f}%)\n",
        kPlayers, frames, kWidth, kHeight, static_cast<double>(frames) / total,
        total * 1000 / static_cast<double>(frames),
        Seconds(render) * 1000 / static_cast<double>(frames), 100 * Seconds(render) / total);
    race.Finish();
  }
}
BENCHMARK(BM_EightPlayerCourseInAWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
