/*
 * Turns a JSON clip list into AudioClips and registers them by name. LoadClipAssets resolves and
 * parses the file, ReadClipList checks the entries through ReadClip, and only when the whole list
 * has passed are the clips added to the AssetRegistry. Failed checks throw, so one bad entry
 * leaves the registry as it was.
 */
#include "engine/audio/ClipAssets.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Files.h"

namespace engine {

namespace {

// `where` is the path inside the file, such as clips[2].length. The promise at the end of the
// message holds only while LoadClipAssets adds nothing before the whole list is read.
[[noreturn]] void Fail(std::string_view fileName, const std::string& where, std::string_view why) {
  throw std::runtime_error(
      fmt::format("{}: {}: {}; no clip of this file is registered", fileName, where, why));
}

std::shared_ptr<AudioClip> ReadClip(const nlohmann::json& j, std::string_view fileName,
                                    const std::string& where) {
  if (!j.is_object()) Fail(fileName, where, "expected an object with \"name\" and \"length\"");
  // Runs before the required keys are looked up, so a misspelt key is reported by its own name and
  // not as a missing one.
  for (const auto& [key, value] : j.items()) {
    if (key != "name" && key != "length")
      Fail(fileName, where, fmt::format("unknown key '{}'", key));
  }
  const auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty()) {
    Fail(fileName, where + ".name", "expected the clip's name");
  }
  const auto length = j.find("length");
  if (length == j.end() || !length->is_number()) {
    Fail(fileName, where + ".length", "expected the clip's length in seconds");
  }
  // The range is checked on the double, before the narrowing to float. A length of 0 is accepted.
  const double seconds = length->get<double>();
  if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxClipSeconds) {
    Fail(fileName, where + ".length",
         fmt::format("{} is not a length from 0 to {} seconds", seconds, kMaxClipSeconds));
  }
  return std::make_shared<AudioClip>(
      AudioClip{name->get<std::string>(), static_cast<float>(seconds)});
}

}  // namespace

std::vector<std::shared_ptr<AudioClip>> ReadClipList(const nlohmann::json& j,
                                                     std::string_view fileName) {
  // The test for the key must come before j["clips"], because indexing a const JSON object with an
  // absent key is undefined.
  if (!j.is_object() || !j.contains("clips") || !j["clips"].is_array()) {
    Fail(fileName, "clips", "expected a list of clips");
  }
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::set<std::string> names;
  for (size_t i = 0; i < j["clips"].size(); ++i) {
    const std::string where = fmt::format("clips[{}]", i);
    auto clip = ReadClip(j["clips"][i], fileName, where);
    // The insert fails when an earlier entry has the name. Names are compared exactly, so "Step"
    // and "step" are two clips.
    if (!names.insert(clip->name).second) {
      Fail(fileName, where + ".name", fmt::format("repeats the clip name '{}'", clip->name));
    }
    clips.push_back(std::move(clip));
  }
  return clips;
}

std::vector<std::shared_ptr<AudioClip>> LoadClipAssets(Context& context, std::string_view path) {
  auto& assets = AssetRegistry::Of(context);
  const std::filesystem::path file = assets.Resolve(path, "clip list");
  nlohmann::json j;
  std::string error;
  if (!ReadJsonFile(file, j, error)) {
    throw std::runtime_error(fmt::format("{}: {}", file.string(), error));
  }
  auto clips = ReadClipList(j, file.string());
  // Anyone still holding a replaced clip's pointer keeps the old clip; only later lookups find the
  // new one.
  for (const auto& clip : clips) assets.Add(clip->name, clip);
  return clips;
}

}  // namespace engine
