#pragma once
// One headless run of a scene: the options of the `cumbre` program and the loop that plays them.
#include <cstdint>
#include <optional>
#include <string>

namespace cumbre::app {

struct RunOptions {
  std::string scene = "scenes/sample.json";
  float seconds = 10;
  int fps = 60;
  uint64_t seed = 1;
  std::string prefsFile;   // empty: preferences kept in memory
  std::string logLevel = "info";
  std::string eventsFile;  // empty: no event file
};

// Returns the process exit code: 0 when the run completed, 2 when the scene failed to load.
int Run(const RunOptions& options);

}  // namespace cumbre::app
