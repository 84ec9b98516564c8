#pragma once
// One headless run of a scene: the options of the `cumbre` program, the preparation of a client
// for it, and the loop that plays it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/RegionSettings.h"

namespace engine {
class Context;
class ScriptedInput;
}  // namespace engine

namespace cumbre::app {

class BotDriver;
class BotRoute;

struct RunOptions {
  // A scene file played alone; empty: the game's scene chain from its build list
  // (app/BuildList.h), from the first loading scene, or from `map` when it is 0 or more.
  std::string scene;
  int map = -1;
  float seconds = 10;
  int fps = 60;
  uint64_t seed = 1;
  std::string prefsFile;  // empty: preferences kept in memory
  std::string logLevel = "info";
  std::string eventsFile;  // empty: no event file
  bool bot = false;        // play the scene's bot route even when the scene does not ask
  // Where data paths resolve (controllers, templates, the scene of an online run); empty: the
  // folder the program runs in.
  std::filesystem::path baseFolder;
  // More than one: that many clients race in one room over the in-process service (OnlineRun.h).
  int clients = 1;
  // One client through the lobby of a running `cumbre-server` at HOST:PORT (every region is
  // served there), as `name`, choosing `region` ("us", "eu" or "asia").
  std::string online;
  // The same, with each region's server from a region settings file (engine/net/RegionSettings.h).
  std::string regionsFile;
  std::string name = "Player";
  std::string region = "us";
  // Faults on every client's link of an online run.
  int latencyMs = 0;
  int jitterMs = 0;
  double loss = 0;     // chance that a datagram is lost (reliable ones are resent)
  double reorder = 0;  // chance that an unreliable datagram arrives after later ones
  // Played in a desktop window (app/WindowRun.h) in real time, until the window closes (or for
  // `seconds` when `secondsGiven`).
  bool window = false;
  int width = 1280;
  int height = 720;
  std::string screenshot;  // a PNG of the frame at game time `at`, then the run ends
  float at = -1;           // below 0: not given
  bool secondsGiven = false;
};

// The bounds of the online flags: one process runs at most this many clients, and a link's
// latency or jitter is at most this many milliseconds.
inline constexpr int kMaxClients = 16;
inline constexpr int kMaxLinkMs = 2000;
// A nickname typed by the bot is at most this many characters.
inline constexpr size_t kMaxNameCharacters = 24;

// An online run over real servers (`--online` or `--regions`), not the in-process service.
bool OverServers(const RunOptions& options);

// The place of a region code in the lobby's region list; -1 for a code it does not list.
int RegionIndex(const std::string& code);
// HOST:PORT, or nothing when the text is not of that form.
std::optional<engine::net::ServerAddress> ParseAddress(const std::string& text);

// Empty when the options can run; otherwise what is wrong with which flag.
std::string CheckOptions(const RunOptions& options);

// The screen of a headless run: a phone's, in landscape.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

// Registers every component type a scene may name (idempotent).
void RegisterTypes();

// Readies a client for a run whose data paths resolve under `baseFolder`: the per-client
// services, a phone's touch screen fed by script, and every animator controller under
// assets/controllers. Returns the client's input script, or nullptr (with the error logged)
// when a controller file cannot be loaded.
engine::ScriptedInput* PrepareClient(engine::Context& context,
                                     const std::filesystem::path& baseFolder);

// Builds a scene file in the client; false, with the loader's message logged, when it fails.
bool LoadSceneFile(engine::Context& context, const std::string& path);

// The first bot route of the client's world; null when there is none.
BotRoute* FindRoute(engine::Context& context);

// The bot of a client whose scene is built: when the scene has a route and the route or the
// options ask for it (in a window only the options ask); else null.
std::unique_ptr<BotDriver> MakeBot(engine::Context& context, engine::ScriptedInput& input,
                                   const RunOptions& options);

// Builds the run's first scene: the scene file, or the build list's first scene (or `map`);
// false, with the error logged, when it cannot.
bool StartScene(engine::Context& context, const RunOptions& options);

// The frames a run plays at most, and the folder its data paths resolve under.
long FrameCount(const RunOptions& options);
std::filesystem::path BaseFolder(const RunOptions& options);

// Whether the client's race is over (its scoreboard shows).
bool RaceOver(engine::Context& context);

// The frames of a headless run: up to `--seconds`, and no more than kSecondsAfterBoard once
// every client's race is over, so the board shows for a moment and the run ends by itself.
class RunFrames {
 public:
  static constexpr float kSecondsAfterBoard = 3;
  // How often, in frames, the races are looked at.
  static constexpr long kCheckFrames = 15;

  explicit RunFrames(const RunOptions& options);
  // Whether another frame plays; `over()` says whether every client's race is over.
  template <class Over>
  bool Next(Over over) {
    if (frame_ >= frames_ || (endAt_ >= 0 && frame_ >= endAt_)) return false;
    if (endAt_ < 0 && frame_ % kCheckFrames == 0 && over()) Ended();
    ++frame_;
    return true;
  }

 private:
  void Ended();

  long frames_;
  long after_;
  long frame_ = 0;
  long endAt_ = -1;
};

// What the client's race came to, for the end of a run: its scoreboard, ranked ("1. Ana123
// 00:01:02, 2. Bruno456 00:01:05 (left)"), or how far the race got when it is not over; with
// `stopwatch`, also the stopwatch's time and the device's best.
std::string RaceLine(engine::Context& context, bool stopwatch);

// Plays a single-player run headless in `context` (current), its bots pressing for the player,
// until RunFrames ends it; 2 when the client cannot be readied or the scene fails to load.
int PlayHeadless(engine::Context& context, const RunOptions& options);

// Returns the process exit code: 0 when the run completed, 2 when an option is out of bounds,
// the scene failed to load, the events file cannot be written, a client of an online run never
// got its character, or a window run's window or screenshot failed (app/WindowRun.h).
int Run(const RunOptions& options);

}  // namespace cumbre::app
