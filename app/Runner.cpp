#include "app/Runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/EventsFile.h"
#include "app/GameTypes.h"
#include "app/SampleComponents.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavTypes.h"
#include "engine/net/NetTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTypes.h"

namespace cumbre::app {

namespace {

constexpr const char* kControllerFolder = "assets/controllers";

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

// Animators name their controller by asset name, so every controller is registered before a
// scene is built; sorted, so runs do not depend on directory order.
bool LoadControllers(engine::Context& context, const std::filesystem::path& baseFolder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(baseFolder / kControllerFolder, error)) {
    if (entry.path().extension() == ".json") {
      files.push_back(fmt::format("{}/{}", kControllerFolder, entry.path().filename().string()));
    }
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    try {
      engine::LoadControllerAsset(context, file);
    } catch (const std::exception& e) {
      engine::log::Error("{}", e.what());
      return false;
    }
  }
  return true;
}

void InstallServices(engine::Context& context) {
  engine::PhysicsWorld::Of(context);
  engine::AnimationSystem::Of(context);
  engine::AudioSystem::Of(context);
  engine::RenderSystem::Of(context);
  engine::EventSystem::Of(context);
}

}  // namespace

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
  engine::AssetRegistry::Of(context).SetBaseFolder(baseFolder);
  engine::ScriptedInput& input = engine::Input::Of(context).UseScripted();
  input.SetScreenSize(kScreenWidth, kScreenHeight);
  input.SetPlatform({.isPhone = true, .isTouchScreen = true});
  engine::Screen::Of(context).SetSize(kScreenWidth, kScreenHeight);
  InstallServices(context);
  if (!LoadControllers(context, baseFolder)) return nullptr;
  return &input;
}

bool LoadSceneFile(engine::Context& context, const std::string& path) {
  const auto scene = ReadScene(path);
  if (!scene) return false;
  try {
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

int Run(const RunOptions& options) {
  engine::log::Level level;
  if (!engine::log::ParseLevel(options.logLevel, level)) {
    engine::log::Error("unknown log level '{}'", options.logLevel);
    return 2;
  }
  engine::log::SetLevel(level);
  RegisterTypes();

  std::unique_ptr<EventsFile> events;
  try {
    if (!options.eventsFile.empty()) events = std::make_unique<EventsFile>(options.eventsFile);
  } catch (const std::exception& e) {
    engine::log::Error("{}", e.what());
    return 2;
  }

  engine::Context ctx("local", options.seed);
  engine::ContextScope scope(ctx);
  if (events) events->Attach(ctx);
  if (!options.prefsFile.empty())
    ctx.SetPrefs(std::make_unique<engine::FilePrefs>(options.prefsFile));

  engine::ScriptedInput* input = PrepareClient(ctx, std::filesystem::current_path());
  if (!input || !LoadSceneFile(ctx, options.scene)) return 2;

  std::unique_ptr<BotDriver> bot;
  BotRoute* route = FindRoute(ctx);
  if (route && (options.bot || route->drive))
    bot = std::make_unique<BotDriver>(ctx, *input, *route);
  if (options.bot && !route) engine::log::Warn("{}: no bot route in this scene", options.scene);

  const float dt = 1.0f / static_cast<float>(options.fps);
  const long frames = std::lround(options.seconds * static_cast<float>(options.fps));
  for (long frame = 0; frame < frames; ++frame) {
    if (bot) bot->BeforeFrame();
    ctx.Step(dt);
    if (bot) bot->AfterFrame();
  }
  engine::log::Info("ran {} frames, {:.2f} s of game time", ctx.clock().frameCount(),
                    ctx.clock().time());
  ctx.prefs().Save();
  return 0;
}

}  // namespace cumbre::app
