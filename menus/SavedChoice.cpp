/*
 * Reads and writes the choices of the selection screens in the preferences store, and finds the
 * settings object that takes a choice onward. A screen first asks SavedChoice what to select, then
 * records the result with SaveChoice and RunSettings.
 */
#include "menus/SavedChoice.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Prefs.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

engine::PrefsStore& Store() {
  return engine::Context::Current().prefs();
}

}  // namespace

std::string SavedChoice(std::string_view screen, const std::string& key, bool prune,
                        const std::function<bool(const std::string&)>& offered,
                        const std::string& fallback) {
  engine::PrefsStore& store = Store();
  if (!store.HasKey(key)) return fallback;
  std::string saved = store.GetString(key);
  // Without prune, offered is not consulted, so the caller can receive an id it does not know and
  // must handle it.
  if (!prune || offered(saved)) return saved;
  engine::log::Info("'{}': the saved choice \"{}\" (key \"{}\") is not offered; \"{}\" is chosen",
                    screen, engine::LogText(saved), key, fallback);
  // Only the stale entry is removed; the fallback is not stored here, but when the caller passes
  // it to SaveChoice.
  store.DeleteKey(key);
  store.Save();
  return fallback;
}

void SaveChoice(const std::string& key, const std::string& id) {
  engine::PrefsStore& store = Store();
  store.SetString(key, id);
  store.Save();
}

SaveLoad* RunSettings(std::string_view screen, const std::string& id) {
  SaveLoad* save = SaveLoad::Save.get().get();
  if (!save) {
    engine::log::Warn("'{}': no saved settings (SaveLoad); the map scene will not know \"{}\"",
                      screen, engine::LogText(id));
  }
  return save;
}

}  // namespace cumbre
