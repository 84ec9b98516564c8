#pragma once
// What the selection screens keep in the preferences store: the id of the choice on each screen,
// under the screen's key.
#include <functional>
#include <string>
#include <string_view>

namespace cumbre {

class SaveLoad;

// The id saved under `key`, or `fallback` when none is saved. With `prune` (the first showing in
// a run), a saved id that `offered` rejects is deleted first, with a line naming `screen`.
std::string SavedChoice(std::string_view screen, const std::string& key, bool prune,
                        const std::function<bool(const std::string&)>& offered,
                        const std::string& fallback);
// Saves `id` under `key` and makes the store last.
void SaveChoice(const std::string& key, const std::string& id);
// The run's saved settings, which carry a choice into the map scene; null, with a line naming
// `screen` and the choice `id`, when the scene has none.
SaveLoad* RunSettings(std::string_view screen, const std::string& id);

}  // namespace cumbre
