/*
 * Builds the map from region code to server address, either from built-in loopback entries or from
 * JSON text. Checking is all or nothing: the first bad entry ends Parse with an error and no
 * settings, so a caller never gets half a file. Load only reads the file and passes its path on as
 * the name used in errors.
 */
#include "engine/net/RegionSettings.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"

namespace engine::net {

RegionSettings RegionSettings::Defaults() {
  RegionSettings settings;
  for (const char* region : {"us", "eu", "asia"}) settings.Set(region, {"127.0.0.1", kDefaultPort});
  return settings;
}

std::optional<RegionSettings> RegionSettings::Load(const std::string& path, std::string& error) {
  std::string text, why;
  if (!ReadDataFile(path, text, why)) {
    error = fmt::format("{}: cannot be read ({})", path, why);
    return std::nullopt;
  }
  return Parse(text, path, error);
}

std::optional<RegionSettings> RegionSettings::Parse(const std::string& text,
                                                    const std::string& source, std::string& error) {
  // With exceptions turned off, bad syntax gives a discarded value, which the next test catches.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = fmt::format("{}: not valid JSON", source);
    return std::nullopt;
  }
  if (!root.is_object() || !root.contains("regions") || !root["regions"].is_object()) {
    error = fmt::format("{}: field \"regions\" must be an object of region codes", source);
    return std::nullopt;
  }
  RegionSettings settings;
  for (const auto& [region, entry] : root["regions"].items()) {
    std::string field = fmt::format("regions.{}", region);
    if (region.empty() || !entry.is_object()) {
      error = fmt::format("{}: field \"{}\" must be an object with host and port", source, field);
      return std::nullopt;
    }
    if (!entry.contains("host") || !entry["host"].is_string() ||
        entry["host"].get<std::string>().empty()) {
      error = fmt::format("{}: field \"{}.host\" must be a non-empty string", source, field);
      return std::nullopt;
    }
    // The range is tested on the 64-bit value before the cast: 65536 is refused here, where a bare
    // cast would make it port 0. A quoted "5055" or 5055.0 is refused too.
    if (!entry.contains("port") || !entry["port"].is_number_integer() ||
        entry["port"].get<int64_t>() < 1 || entry["port"].get<int64_t>() > 65535) {
      error =
          fmt::format("{}: field \"{}.port\" must be an integer from 1 to 65535", source, field);
      return std::nullopt;
    }
    settings.Set(region, {entry["host"].get<std::string>(),
                          static_cast<uint16_t>(entry["port"].get<int64_t>())});
  }
  return settings;
}

// The pointer leads into the map, so it must not outlive these settings.
const ServerAddress* RegionSettings::Find(const std::string& region) const {
  auto it = regions_.find(region);
  return it == regions_.end() ? nullptr : &it->second;
}

}  // namespace engine::net
