/*
 * Plays one client in a desktop window until the window closes, the game asks to quit or the time
 * is up. RunWindow opens the window, prepares the client, replaces its scripted input with the
 * window's and builds the scene, then WindowLoop steps the frames. A normal run draws and sleeps
 * after each step; a screenshot run does neither until its moment, then writes one picture and
 * ends.
 */
#include "app/WindowRun.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/ClientBots.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSettings.h"
#include "engine/window/Window.h"
#include "engine/window/WindowInput.h"

namespace cumbre::app {

namespace {

using Clock = std::chrono::steady_clock;

bool QuitAsked(engine::Context& context) {
  // The cast gives null for an application of another kind, which then counts as not having asked
  // to quit.
  const auto* app = dynamic_cast<const engine::ScriptedApplication*>(
      &engine::Platform::Of(context).application());
  return app && app->quitRequested;
}

bool Screenshot(engine::Window& window, engine::Context& context, const std::string& path) {
  window.Draw(context);
  std::string error;
  if (!engine::WritePng(path, window.ReadPixels(), error)) {
    engine::log::Error("{}", error);
    return false;
  }
  engine::log::Info("wrote the frame at {:.3f} s of game time to {}", context.clock().time(), path);
  return true;
}

// The frames of a run in the window, each one frame step of game time. A screenshot run plays
// as fast as it can up to its moment; otherwise each frame waits for its turn on the wall clock,
// so the game runs in real time.
class WindowLoop {
 public:
  WindowLoop(engine::Context& context, const RunOptions& options, engine::Window& window,
             engine::WindowInput& input, ClientBots& bots)
      : context_(context), options_(options), window_(window), input_(input), bots_(bots) {}

  int Play() {
    auto next = Clock::now();
    while (window_.PumpEvents(input_) && !QuitAsked(context_) && !TimeUp()) {
      // Decided anew each frame, so that pointers go to the script as soon as a bot is driving and
      // back to the person when none is.
      input_.LeavePointersToScript(bots_.driver() != nullptr);
      const float dt = 1.0f / static_cast<float>(FrameRate());
      bots_.BeforeFrame();
      context_.Step(dt);
      bots_.AfterFrame();
      if (shooting()) {
        // Half a step of slack keeps rounding in the summed game time from taking the picture a
        // frame late: for 1 s at 60 frames a second, the first frame at or after about 0.992 s is
        // used.
        if (context_.clock().time() < options_.at - dt / 2) continue;
        return Screenshot(window_, context_, options_.screenshot) ? 0 : 2;
      }
      window_.Draw(context_);
      window_.Present();
      // Advancing from the planned time rather than from now keeps small sleep errors from adding
      // up.
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(dt));
      if (next < Clock::now()) next = Clock::now();  // behind: go on from now, never burst
      std::this_thread::sleep_until(next);
    }
    // A screenshot run that got its picture returned inside the loop, so reaching this point with
    // one still wanted is a failure.
    if (!shooting()) return 0;
    engine::log::Error("--screenshot {}: the run ended before {} s of game time; nothing written",
                       options_.screenshot, options_.at);
    return 2;
  }

 private:
  engine::Context& context_;
  const RunOptions& options_;
  engine::Window& window_;
  engine::WindowInput& input_;
  ClientBots& bots_;

  bool shooting() const { return !options_.screenshot.empty(); }
  // The game's own target frame rate when it sets one, else the run's.
  int FrameRate() const {
    // Read again for each frame, so a change of target by the game alters the next step and its
    // wait together.
    const int target = engine::RenderSettings::Of(context_).targetFrameRate();
    return target > 0 ? target : options_.fps;
  }
  bool TimeUp() const {
    // The small margin keeps a clock that rounding left just short of the limit from playing one
    // more frame.
    return options_.secondsGiven && context_.clock().time() >= options_.seconds - 1e-4f;
  }
};

}  // namespace

std::string CheckWindowOptions(const RunOptions& o) {
  if (!o.window) {
    if (!o.screenshot.empty() || o.at >= 0)
      return "--screenshot and --at draw a window's frame (--window); nothing runs";
    return {};
  }
  if (o.clients > 1) return "--window plays one client; --clients 2 or more runs headless";
  for (const auto& [flag, side] :
       {std::pair{"--width", o.width}, std::pair{"--height", o.height}}) {
    if (side < engine::kMinWindowSide || side > engine::kMaxWindowSide) {
      return fmt::format("{} {}: from {} to {} pixels; nothing runs", flag, side,
                         engine::kMinWindowSide, engine::kMaxWindowSide);
    }
  }
  // True when just one of the two flags is given. NaN is not below 0, so it counts as given and is
  // caught by the next test.
  if (o.screenshot.empty() != (o.at < 0))
    return "--screenshot FILE and --at SECONDS go together; nothing runs";
  if (!std::isfinite(o.at)) return "--at: a number of seconds of game time; nothing runs";
  return {};
}

int RunWindow(engine::Context& context, const RunOptions& options) {
  std::string error;
  // A screenshot run keeps its window hidden, since its frame is read back and never presented.
  auto window = engine::Window::Open({.title = "Cumbre",
                                      .width = options.width,
                                      .height = options.height,
                                      .hidden = !options.screenshot.empty()},
                                     error);
  if (!window) {
    engine::log::Error("{}", error);
    return 2;
  }
  // Sets up the phone-sized screen and scripted input of a headless run; both are replaced below,
  // so this must come first.
  if (!PrepareClient(context, BaseFolder(options))) return 2;
  auto source = std::make_unique<engine::WindowInput>(context, window->width(), window->height());
  // Taken before the move: ownership passes to Input, but the object stays where it is, so the
  // reference holds while it remains the source.
  engine::WindowInput& input = *source;
  engine::Input::Of(context).SetSource(std::move(source));
  engine::Screen::Of(context).SetSize(window->width(), window->height());
  if (!StartScene(context, options)) return 2;
  // In a window the person goes through the menus; with --bot the bot does.
  ClientBots bots(context, input.script(), options,
                  MenuPlan{.press = options.bot, .online = false, .name = {}, .region = 0});
  return WindowLoop(context, options, *window, input, bots).Play();
}

}  // namespace cumbre::app
