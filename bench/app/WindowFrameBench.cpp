// Frames per second of the course with eight players drawn in a window: the game of
// `cumbre --clients 8` on the in-process service, the first client's view drawn each frame
// (800 by 600, its screen's size) in a window on an Xvfb of the program's own, so on Mesa's
// software rasteriser. The render's share is the time spent drawing and presenting against the
// whole frame (every client's step, the network and the draw).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "bench/app/CourseRace.h"
#include "engine/core/Context.h"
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
  const auto& display = testsupport::XvfbDisplay::Shared();
  if (!display.ready()) return state.SkipWithError(display.error().c_str());
  const cumbre::app::RunOptions options = cumbre::bench::CourseRaceOptions(kPlayers, kFps);
  for (auto _ : state) {
    std::string error;
    auto window = engine::Window::Open({.width = kWidth, .height = kHeight}, error);
    if (!window) return state.SkipWithError(error.c_str());
    cumbre::app::OnlineRace race(options, nullptr);
    if (const char* error = cumbre::bench::StartRace(race, kFps, kStartUpSeconds))
      return state.SkipWithError(error);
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
