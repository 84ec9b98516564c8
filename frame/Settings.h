#pragma once
// The player's settings as the menus change them (the main menu and a map's pause menu): each
// operation applies the value, saves it in the saved-settings store and copies it to the run's
// value in SaveLoad, and a menu fills its controls from what was saved.
#include <optional>

#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "frame/SaveLoad.h"

namespace cumbre::settings {

// The value saved under `key`; nothing without a SaveLoad or a saved value.
std::optional<PlayerPrefsData::Data> Saved(const char* key);

// The saved value under `key` when it is of type T; `absent` otherwise.
template <class T>
T SavedOr(const char* key, T absent) {
  std::optional<PlayerPrefsData::Data> data = Saved(key);
  const T* value = data ? std::get_if<T>(&*data) : nullptr;
  return value ? *value : absent;
}

// Saves `value` under `key`; without a SaveLoad the setting holds for this run only (logged).
void Store(const char* key, PlayerPrefsData::Data value);

// "idioma"; raises the hub's UpdateLanguage.
void Idioma(int amount);
// "sensibilidad": the third-person camera's.
void Sensibilidad(float value);
// "sensibilidadTurret": the turret camera's.
void SensibilidadTurret(float value);
// "calidad": the engine's quality level; a level the engine refuses is neither kept nor saved.
void Calidad(engine::Context& context, int amount);
// "fps": 0 is 60 frames per second, anything else 30.
void Fps(engine::Context& context, int amount);

// The controls a settings menu shows; any may be missing.
struct Controls {
  engine::Ref<engine::Dropdown> idioma;
  engine::Ref<engine::Dropdown> calidad;
  engine::Ref<engine::Dropdown> fps;
  engine::Ref<engine::Slider> sensibilidad;
};

// Sets the controls from the saved settings (0 when absent; `sensibilidadAbsent` for the
// slider), the language last. A control whose value changes fires its handler, which applies
// the saved value; one that already shows it changes nothing.
void FillControls(const Controls& controls, float sensibilidadAbsent);

}  // namespace cumbre::settings
