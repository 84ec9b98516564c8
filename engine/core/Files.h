#pragma once
// Reading the data files a client is handed: scenes, templates, controllers, settings, prefs.
// Only regular files are read (a directory, a device or a pipe is refused at once, without
// blocking), only up to a size bound, and JSON only up to a nesting bound, so that a wrong path
// or a hostile file gives an error rather than a hang, a full memory or a blown stack.
//
//   std::string error;
//   nlohmann::json doc;
//   if (!ReadJsonFile(path, doc, error)) log::Error("'{}': {}", path.string(), error);
//
// Errors are phrases to follow the file's name ("a directory, not a file").
#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

// The largest course scene is about 20 KB; a data file a thousand times that is not ours.
inline constexpr size_t kMaxDataFileBytes = size_t{16} << 20;
// Scene objects nest three JSON levels a generation; no data of ours comes near this depth, and
// the values built from it are walked recursively.
inline constexpr int kMaxJsonDepth = 512;

// The whole of a regular file of at most `maxBytes`; false with `error` set otherwise.
bool ReadDataFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  size_t maxBytes = kMaxDataFileBytes);

// Parses JSON nested at most kMaxJsonDepth deep; false with `error` set otherwise.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// ReadDataFile, then ParseJson.
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error);

}  // namespace engine
