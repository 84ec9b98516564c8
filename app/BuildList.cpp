/*
 * Turns a JSON scene list into the scene manager's build list. The outer shape is checked first,
 * then entries are checked and added one at a time in file order, so their order sets the build
 * index.
 */
#include "app/BuildList.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

namespace cumbre::app {

namespace {

std::string EntryError(const nlohmann::json& entry, size_t index) {
  if (!entry.is_object()) return fmt::format("scenes[{}]: expected an object", index);
  for (const char* key : {"name", "file"}) {
    // The presence test must come first: indexing a const JSON object with an absent key is
    // undefined. An entry at index 2 without a file gives "scenes[2].file: expected a text".
    if (!entry.contains(key) || !entry[key].is_string()) {
      return fmt::format("scenes[{}].{}: expected a text", index, key);
    }
  }
  return {};
}

}  // namespace

bool LoadBuildList(engine::Context& context, const std::filesystem::path& baseFolder,
                   const std::string& file) {
  nlohmann::json list;
  std::string error;
  if (!engine::ReadJsonFile(baseFolder / file, list, error)) {
    engine::log::Error("the build list '{}': {}", file, error);
    return false;
  }
  if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array() ||
      list["scenes"].empty()) {
    engine::log::Error("the build list '{}': expected {{\"scenes\": [...]}} with one scene or more",
                       file);
    return false;
  }
  auto& scenes = engine::SceneManager::Of(context);
  const nlohmann::json& entries = list["scenes"];
  for (size_t i = 0; i < entries.size(); ++i) {
    // An empty text means the entry is well formed. Entries before a rejected one have already
    // been added.
    if (std::string why = EntryError(entries[i], i); !why.empty()) {
      engine::log::Error("the build list '{}': {}", file, why);
      return false;
    }
    try {
      scenes.AddToBuildList(entries[i]["name"].get<std::string>(),
                            entries[i]["file"].get<std::string>());
    } catch (const std::exception& e) {
      engine::log::Error("the build list '{}': scenes[{}]: {}", file, i, e.what());
      return false;
    }
  }
  return true;
}

}  // namespace cumbre::app
