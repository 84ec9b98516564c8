#include "app/Runner.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/EventsFile.h"
#include "app/SampleComponents.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"

namespace cumbre::app {

namespace {

void RegisterTypes() { RegisterSampleTypes(); }

// The scene named on the command line is the user's own choice, so it is read as given; what it
// references resolves under the folder the program runs in.
std::optional<nlohmann::json> ReadScene(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::log::Error("cannot read the scene file '{}'", path);
    return std::nullopt;
  }
  nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded()) {
    engine::log::Error("{}: not valid JSON", path);
    return std::nullopt;
  }
  return scene;
}

}  // namespace

int Run(const RunOptions& options) {
  engine::log::Level level;
  if (!engine::log::ParseLevel(options.logLevel, level)) {
    engine::log::Error("unknown log level '{}'", options.logLevel);
    return 2;
  }
  engine::log::SetLevel(level);
  RegisterTypes();

  std::unique_ptr<EventsFile> events;
  if (!options.eventsFile.empty()) events = std::make_unique<EventsFile>(options.eventsFile);

  engine::Context ctx("local", options.seed);
  engine::ContextScope scope(ctx);
  if (events) events->Attach(ctx);
  if (!options.prefsFile.empty()) ctx.SetPrefs(std::make_unique<engine::FilePrefs>(options.prefsFile));
  engine::AssetRegistry::Of(ctx).SetBaseFolder(std::filesystem::current_path());

  const auto scene = ReadScene(options.scene);
  if (!scene) return 2;
  try {
    const engine::LoadedScene loaded = engine::LoadScene(ctx, *scene, options.scene);
    engine::log::Info("loaded scene '{}' from {}", loaded.name, options.scene);
    ctx.journal().Record("scene loaded", {{"scene", loaded.name}, {"file", options.scene}});
  } catch (const std::exception& e) {
    engine::log::Error("{}", e.what());
    return 2;
  }

  const float dt = 1.0f / static_cast<float>(options.fps);
  ctx.world().Advance(options.seconds, dt);
  engine::log::Info("ran {} frames, {:.2f} s of game time", ctx.clock().frameCount(),
                    ctx.clock().time());
  ctx.prefs().Save();
  return 0;
}

}  // namespace cumbre::app
