#pragma once
// One headless run of a scene: the options of the `cumbre` program, the preparation of a client
// for it, and the loop that plays it.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class Context;
class ScriptedInput;
}  // namespace engine

namespace cumbre::app {

class BotRoute;

struct RunOptions {
  std::string scene = "scenes/sample.json";
  float seconds = 10;
  int fps = 60;
  uint64_t seed = 1;
  std::string prefsFile;  // empty: preferences kept in memory
  std::string logLevel = "info";
  std::string eventsFile;  // empty: no event file
  bool bot = false;        // play the scene's bot route even when the scene does not ask
};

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

// Returns the process exit code: 0 when the run completed, 2 when the scene failed to load or
// the events file cannot be written.
int Run(const RunOptions& options);

}  // namespace cumbre::app
