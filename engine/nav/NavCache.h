#pragma once
// The on-disk cache of baked navmeshes: one file per bake, named by a hash of the geometry and
// the settings, so a scene baked once loads its mesh instead of baking it again. A file that is
// damaged, stale or for another bake is refused, never used.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavSettings.h"

namespace engine {

// Changes with anything that changes the baked result.
uint64_t NavBakeKey(const NavGeometry& geometry, const NavSettings& settings);
std::filesystem::path NavCacheFile(const std::filesystem::path& folder, uint64_t key);

enum class NavCacheRead { Missing, Loaded, Refused };

// Reads the cached bake of `key`. Refused sets `reason` (the file is there but unusable).
NavCacheRead ReadNavCache(const std::filesystem::path& file, uint64_t key, NavMeshData& out,
                          std::string& reason);
// Writes the bake through a temporary file renamed into place, so a reader never sees half a
// file. False with `error` when the folder or the file cannot be written.
bool WriteNavCache(const std::filesystem::path& file, uint64_t key, const NavMeshData& data,
                   std::string& error);

}  // namespace engine
