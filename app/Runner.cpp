/*
 * Turns a set of options into one finished run and its exit code. Run refuses bad options first,
 * registers the component types, opens the events file when one is named, and then hands over to
 * an online run, a window run or PlayHeadless. A single client is set up in a fixed order:
 * PrepareClient installs services and assets, StartScene builds the scene, and then bots and
 * frames follow. The Check functions answer with text, where an empty string means accepted. The
 * race helpers look up the race in the client's world and word its state for the closing log line.
 */
#include "app/Runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/BuildList.h"
#include "app/ClientBots.h"
#include "app/EventsFile.h"
#include "app/GameTypes.h"
#include "app/OnlineRun.h"
#include "app/SampleComponents.h"
#include "app/WindowRun.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/ClipAssets.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavTypes.h"
#include "engine/net/NetTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Screen.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTypes.h"
#include "frame/Cronometro.h"
#include "frame/DataBaseInventory.h"
#include "frame/ManageGame.h"
#include "multiplayer/GameStatus.h"

namespace cumbre::app {

namespace {

constexpr const char* kControllerFolder = "assets/controllers";
constexpr const char* kItemFolder = "assets/items";
constexpr const char* kClipFolder = "assets/clips";

// The scene named on the command line is the user's own choice, so it is read as given; what it
// references resolves under the folder the program runs in.
std::optional<nlohmann::json> ReadScene(const std::string& path) {
  nlohmann::json scene;
  std::string error;
  if (!engine::ReadJsonFile(path, scene, error)) {
    engine::log::Error("cannot read the scene file '{}': {}", path, error);
    return std::nullopt;
  }
  return scene;
}

// The data paths of the JSON files of a folder, sorted, so runs do not depend on directory order.
std::vector<std::string> JsonFiles(const std::filesystem::path& baseFolder, const char* folder) {
  std::vector<std::string> files;
  std::error_code error;
  // Given an error_code, the iterator does not throw when the folder cannot be opened; it compares
  // equal to the end. A missing folder therefore gives an empty list, and LoadFolder counts that
  // as success.
  for (const auto& entry : std::filesystem::directory_iterator(baseFolder / folder, error)) {
    if (entry.path().extension() == ".json") {
      // The base folder is left out of the path: the loaders take data paths, which resolve under
      // the folder PrepareClient gave the asset registry.
      files.push_back(fmt::format("{}/{}", folder, entry.path().filename().string()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Loads every file of `folder` with `load`; false, with the error logged, at the first failure.
template <class Load>
bool LoadFolder(const std::filesystem::path& baseFolder, const char* folder, Load load) {
  for (const std::string& file : JsonFiles(baseFolder, folder)) {
    // Loaders report a bad file by throwing. Catching here turns that into a logged message and a
    // false that PrepareClient passes on as nullptr.
    try {
      load(file);
    } catch (const std::exception& e) {
      engine::log::Error("{}", e.what());
      return false;
    }
  }
  return true;
}

// Animators name their controller, sounds their clips and game managers their item database by
// asset name, so every one is registered before a scene is built.
bool LoadAssets(engine::Context& context, const std::filesystem::path& baseFolder) {
  // The && chain stops at the first folder that fails, so clips and items are not attempted after
  // a bad controller.
  return LoadFolder(baseFolder, kControllerFolder,
                    [&](const std::string& file) { engine::LoadControllerAsset(context, file); }) &&
         LoadFolder(baseFolder, kClipFolder,
                    [&](const std::string& file) { engine::LoadClipAssets(context, file); }) &&
         LoadFolder(baseFolder, kItemFolder, [&](const std::string& file) {
           engine::LoadDataAsset<DataBaseInventory>(context, file);
         });
}

// Words a range refusal for int and floating-point flags alike, for example "--loss 1.5: a chance
// from 0 to 1; nothing runs".
std::string OutOfBounds(const char* flag, double value, const char* bounds) {
  return fmt::format("{} {}: {}; nothing runs", flag, value, bounds);
}

std::string CheckLink(const RunOptions& o) {
  const std::pair<const char*, int> times[] = {{"--latency", o.latencyMs},
                                               {"--jitter", o.jitterMs}};
  for (const auto& [flag, ms] : times) {
    if (ms < 0 || ms > kMaxLinkMs)
      return OutOfBounds(flag, ms, fmt::format("milliseconds from 0 to {}", kMaxLinkMs).c_str());
  }
  const std::pair<const char*, double> chances[] = {{"--loss", o.loss}, {"--reorder", o.reorder}};
  for (const auto& [flag, p] : chances) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(p >= 0 && p <= 1)) return OutOfBounds(flag, p, "a chance from 0 to 1");
  }
  // The range checks above have ruled out negative values, so a nonzero delay here means a
  // positive one.
  const bool faults = o.latencyMs || o.jitterMs || o.loss > 0 || o.reorder > 0;
  if (o.clients > 1 && !o.prefsFile.empty()) {
    return fmt::format(
        "--prefs {}: one file cannot serve {} clients, and an online run keeps "
        "each client's preferences in memory; nothing runs",
        o.prefsFile, o.clients);
  }
  // CheckOptions has already refused counts below 1. A run over real servers also has one client,
  // so link faults are refused there as well.
  if (faults && o.clients == 1) {
    return "--latency, --jitter, --loss and --reorder act on the links of an online run "
           "(--clients 2 or more); nothing runs";
  }
  return {};
}

void InstallServices(engine::Context& context) {
  engine::PhysicsWorld::Of(context);
  engine::AnimationSystem::Of(context);
  engine::AudioSystem::Of(context);
  engine::RenderSystem::Of(context);
  engine::EventSystem::Of(context);
}

// The lobby's region dropdown lists the regions in this order.
constexpr std::array<const char*, 3> kRegions{"us", "eu", "asia"};

// The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 letters, would
// otherwise compare as negative and be refused. Empty text passes, which is why CheckOnline tests
// for it separately.
bool Printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; });
}

std::string CheckOnline(const RunOptions& o) {
  if (!o.online.empty() && !o.regionsFile.empty()) {
    return "--online and --regions both name the servers; give one; nothing runs";
  }
  if (o.map >= 0 && (o.clients > 1 || OverServers(o))) {
    return "--map starts a map single-player; an online run enters its map through the lobby; "
           "nothing runs";
  }
  // Checked before the early return below, so an unknown region code stops a local run too. The
  // address and name checks after it apply just to runs over real servers.
  if (RegionIndex(o.region) < 0) {
    return fmt::format("--region {}: one of us, eu, asia; nothing runs", engine::LogText(o.region));
  }
  if (!OverServers(o)) return {};
  if (!o.online.empty() && !ParseAddress(o.online)) {
    return fmt::format("--online {}: expected HOST:PORT with a port from 1 to 65535; nothing runs",
                       engine::LogText(o.online));
  }
  if (o.clients > 1 || !o.scene.empty()) {
    return "--online and --regions play one client from the first loading scene (without "
           "--clients or --scene); nothing runs";
  }
  if (o.name.empty() || o.name.size() > kMaxNameCharacters || !Printable(o.name)) {
    return fmt::format("--name {}: 1 to {} printable characters; nothing runs",
                       engine::LogText(o.name), kMaxNameCharacters);
  }
  return {};
}

std::string BoardText(const std::vector<BoardRow>& board) {
  std::vector<std::string> rows;
  for (const BoardRow& row : board) {
    // The number printed is the place stored in the row, not its position in the list. Nicknames
    // go through LogText because players choose them.
    rows.push_back(fmt::format("{}. {} {}{}", row.place, engine::LogText(row.nickname),
                               Cronometro::MostrarTiempo(row.tiempo),
                               row.finished ? "" : " (left)"));
  }
  return fmt::format("scoreboard: {}", fmt::join(rows, ", "));
}

std::string RaceState(const GameStatus& status) {
  const ManageGame* game = Game();
  // The order of the tests matters: a race that has not started is reported as such before the
  // scoreboard or the finish count is consulted.
  if (!game || game->startGame == 0) return "the race has not started";
  if (status.over()) return BoardText(status.Board());
  return fmt::format("the race is not over ({} of {} finished)", status.ListPlayerfinish.size(),
                     status.score.size());
}

// Returns a fragment that starts with "; " because RaceLine appends it to the race's state.
std::string StopwatchText(engine::Context& ctx) {
  const ManageGame* game = Game();
  const Cronometro* clock = game ? game->cronometro.get() : nullptr;
  if (!clock) return "; no stopwatch";
  const engine::PrefsStore& prefs = ctx.prefs();
  // HasKey separates a device with no record from one whose stored best is 0.
  const std::string best = prefs.HasKey(Cronometro::kBestTimeKey)
                               ? Cronometro::MostrarTiempo(prefs.GetInt(Cronometro::kBestTimeKey))
                               : "none";
  return fmt::format("; stopwatch {} (finish {}, best {})",
                     Cronometro::MostrarTiempo(clock->segundo),
                     Cronometro::MostrarTiempo(clock->catchTime), best);
}

}  // namespace

int PlayHeadless(engine::Context& ctx, const RunOptions& options) {
  // The scene is built after the client is ready, since its components name assets that must
  // already be registered.
  engine::ScriptedInput* input = PrepareClient(ctx, BaseFolder(options));
  if (!input || !StartScene(ctx, options)) return 2;
  if (options.bot && !FindRoute(ctx)) {
    engine::log::Warn("{}: no bot route in this scene", options.scene);
  }

  ClientBots bots(ctx, *input, options, MenuPlan{});
  // Game time advances by a fixed step whatever the wall clock does: at 60 frames a second each
  // step is 1/60 s, and 10 seconds are 600 steps.
  const float dt = 1.0f / static_cast<float>(options.fps);
  RunFrames frames(options);
  while (frames.Next([&] { return RaceOver(ctx); })) {
    bots.BeforeFrame();
    ctx.Step(dt);
    bots.AfterFrame();
  }
  return 0;
}

std::string RaceLine(engine::Context& context, bool stopwatch) {
  // Game() and the helpers that use it take no context argument, so the client being described is
  // made current first. This matters when several clients share the process.
  engine::ContextScope scope(context);
  const GameStatus* status = context.world().FindComponent<GameStatus>();
  if (!status) return "no race in this scene";
  std::string line = RaceState(*status);
  if (stopwatch) line += StopwatchText(context);
  return line;
}

bool OverServers(const RunOptions& options) {
  return !options.online.empty() || !options.regionsFile.empty();
}

int RegionIndex(const std::string& code) {
  // Searching for a std::string compares text, not pointers. The match is exact: "eu" gives 1,
  // "EU" gives -1.
  const auto* it = std::find(kRegions.begin(), kRegions.end(), code);
  return it == kRegions.end() ? -1 : static_cast<int>(it - kRegions.begin());
}

std::optional<engine::net::ServerAddress> ParseAddress(const std::string& text) {
  // Splitting at the last colon lets the host contain colons itself: "::1:7000" gives host "::1"
  // and port 7000. A colon in first place would leave the host empty.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  int port = 0;
  const std::string digits = text.substr(colon + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // Parsing must consume all the digits, so "80x" is refused; an empty port or one too large for
  // an int comes back as an error. "-5" parses and then falls to the range test, which also makes
  // the cast to uint16_t below lossless.
  if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return engine::net::ServerAddress{text.substr(0, colon), static_cast<uint16_t>(port)};
}

std::string CheckOptions(const RunOptions& options) {
  if (options.clients < 1 || options.clients > kMaxClients) {
    return OutOfBounds("--clients", options.clients,
                       fmt::format("from 1 to {} clients run in one process", kMaxClients).c_str());
  }
  // NaN is refused here as well, because it is not greater than 0.
  if (!(options.seconds > 0)) return OutOfBounds("--seconds", options.seconds, "more than 0");
  // The lower bound also keeps the frame step, 1 / fps, from dividing by zero.
  if (options.fps < 1 || options.fps > 1000)
    return OutOfBounds("--fps", options.fps, "from 1 to 1000 frames a second");
  if (std::string error = CheckWindowOptions(options); !error.empty()) return error;
  if (std::string link = CheckLink(options); !link.empty()) return link;
  return CheckOnline(options);
}

std::filesystem::path BaseFolder(const RunOptions& options) {
  return options.baseFolder.empty() ? std::filesystem::current_path() : options.baseFolder;
}

void RegisterTypes() {
  RegisterSampleTypes();
  RegisterBotTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterNavTypes();
  engine::RegisterAnimTypes();
  engine::RegisterUiTypes();
  engine::RegisterAudioTypes();
  engine::RegisterRenderTypes();
  engine::net::RegisterNetTypes();
  RegisterGameTypes();
}

engine::ScriptedInput* PrepareClient(engine::Context& context,
                                     const std::filesystem::path& baseFolder) {
  // Must come before LoadAssets, whose data paths resolve under this folder.
  engine::AssetRegistry::Of(context).SetBaseFolder(baseFolder);
  engine::RegisterBuiltinRenderAssets(context);
  engine::ScriptedInput& input = engine::Input::Of(context).UseScripted();
  input.SetScreenSize(kScreenWidth, kScreenHeight);
  input.SetPlatform({.isPhone = true, .isTouchScreen = true});
  // The same size goes to the input and to the screen, so pointer positions and screen coordinates
  // agree.
  engine::Screen::Of(context).SetSize(kScreenWidth, kScreenHeight);
  InstallServices(context);
  if (!LoadAssets(context, baseFolder)) return nullptr;
  // Points at the input owned by the context's Input service, so the caller must not delete it.
  return &input;
}

bool LoadSceneFile(engine::Context& context, const std::string& path) {
  const auto scene = ReadScene(path);
  if (!scene) return false;
  try {
    // Loader failures arrive as exceptions; the journal entry is written once the scene has really
    // been built.
    const engine::LoadedScene loaded = engine::LoadScene(context, *scene, path);
    engine::log::Info("loaded scene '{}' from {}", loaded.name, path);
    context.journal().Record("scene loaded", {{"scene", loaded.name}, {"file", path}});
  } catch (const std::exception& e) {
    engine::log::Error("{}", e.what());
    return false;
  }
  return true;
}

BotRoute* FindRoute(engine::Context& context) {
  return context.world().FindComponent<BotRoute>();
}

std::unique_ptr<BotDriver> MakeBot(engine::Context& context, engine::ScriptedInput& input,
                                   const RunOptions& options) {
  BotRoute* route = FindRoute(context);
  // In a window the person plays: a route that drives itself waits for --bot there.
  if (!route || !(options.bot || (route->drive && !options.window))) return nullptr;
  return std::make_unique<BotDriver>(context, input, *route);
}

bool StartScene(engine::Context& context, const RunOptions& options) {
  if (!options.scene.empty()) return LoadSceneFile(context, options.scene);
  if (!LoadBuildList(context, BaseFolder(options))) return false;
  // The default map of -1 becomes 0, the first scene of the build list. The list has to be loaded
  // before a scene can be chosen by index.
  return engine::SceneManager::Of(context).LoadScene(std::max(options.map, 0));
}

long FrameCount(const RunOptions& options) {
  // Rounds to the nearest frame, so a very short run can have none: 0.01 s at 30 frames a second
  // is 0.3, which gives 0.
  return std::lround(options.seconds * static_cast<float>(options.fps));
}

bool RaceOver(engine::Context& context) {
  engine::ContextScope scope(context);
  const GameStatus* status = context.world().FindComponent<GameStatus>();
  // A world without a GameStatus counts as not over, so such a run lasts its full length.
  return status && status->over();
}

RunFrames::RunFrames(const RunOptions& options)
    : frames_(FrameCount(options)),
      after_(std::lround(kSecondsAfterBoard * static_cast<float>(options.fps))) {}

// Called from Next on the check that first finds the race over; setting endAt_ also stops further
// checks. At 60 frames a second, a race seen over at frame 300 of 600 ends the run at 480. Seen
// over at 450, the end would be 630, past the limit, so the run stops at 600 and nothing is
// logged.
void RunFrames::Ended() {
  endAt_ = frame_ + after_;
  if (endAt_ >= frames_) return;
  engine::log::Info("the race is over: the run ends {:.0f} s after the scoreboard shows",
                    kSecondsAfterBoard);
}

int Run(const RunOptions& options) {
  engine::log::Level level;
  if (!engine::log::ParseLevel(options.logLevel, level)) {
    engine::log::Error("unknown log level '{}'", options.logLevel);
    return 2;
  }
  engine::log::SetLevel(level);
  // Refusing options before the events file is opened means a rejected run does not touch that
  // file.
  if (const std::string error = CheckOptions(options); !error.empty()) {
    engine::log::Error("{}", error);
    return 2;
  }
  RegisterTypes();

  // Declared before the context so that it is destroyed after it: the context stays attached to
  // this file for its whole life.
  std::unique_ptr<EventsFile> events;
  try {
    if (!options.eventsFile.empty()) events = std::make_unique<EventsFile>(options.eventsFile);
  } catch (const std::exception& e) {
    engine::log::Error("{}", e.what());
    return 2;
  }
  // The online run borrows the events file, which stays owned here; the pointer is null when none
  // was asked for.
  if (options.clients > 1 || OverServers(options)) return RunOnline(options, events.get());

  engine::Context ctx("local", options.seed);
  engine::ContextScope scope(ctx);
  if (events) events->Attach(ctx);
  if (!options.prefsFile.empty())
    ctx.SetPrefs(std::make_unique<engine::FilePrefs>(options.prefsFile));

  // A nonzero code leaves here, skipping both the summary and the explicit save of preferences
  // below.
  if (const int code = options.window ? RunWindow(ctx, options) : PlayHeadless(ctx, options)) {
    return code;
  }
  engine::log::Info("ran {} frames, {:.2f} s of game time", ctx.clock().frameCount(),
                    ctx.clock().time());
  engine::log::Info("{}: {}", ctx.name(), RaceLine(ctx, true));
  ctx.prefs().Save();
  return 0;
}

}  // namespace cumbre::app
