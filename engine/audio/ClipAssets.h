#pragma once
// Clip list files: the clips a game registers by name before it loads scenes that name them.
// A headless clip is a name and a length, so a file lists both:
//
//   {"clips": [{"name": "step wood 1", "length": 0.28}, ...]}
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Context;

// The clips of a parsed list. Throws std::runtime_error naming `fileName`, the entry and the
// field for a missing or empty name, a repeated name, or a length that is not a finite number
// of seconds from 0 to kMaxClipSeconds.
std::vector<std::shared_ptr<AudioClip>> ReadClipList(const nlohmann::json& j,
                                                     std::string_view fileName);
// Reads the list file at `path` (relative to the asset base folder) and registers its clips,
// replacing clips of the same names. Throws as ReadClipList, or for an unreadable file.
std::vector<std::shared_ptr<AudioClip>> LoadClipAssets(Context& context, std::string_view path);

inline constexpr float kMaxClipSeconds = 3600;

}  // namespace engine
