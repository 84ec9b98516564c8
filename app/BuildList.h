#pragma once
// The game's scenes in build order, as a small JSON file lists them (paths under the base
// folder); a scene's build index is its place in the list, which online rooms and the loading
// screen's table use to name it.
//
//   { "scenes": [ { "name": "Intro", "file": "scenes/intro.json" }, ... ] }
#include <filesystem>
#include <string>

namespace engine {
class Context;
}

namespace cumbre::app {

inline constexpr const char* kBuildListFile = "scenes/build.json";

// Reads the list under `baseFolder` into the client's scene manager; false, with the file, the
// entry and what is wrong logged, when it cannot.
bool LoadBuildList(engine::Context& context, const std::filesystem::path& baseFolder,
                   const std::string& file = kBuildListFile);

}  // namespace cumbre::app
