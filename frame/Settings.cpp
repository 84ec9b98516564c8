/*
 * Applies each changed setting in up to three places: the engine or event hub, the saved records
 * and the run's value in SaveLoad. Reading goes the other way, from the records through SavedOr
 * into the menu controls. The setters still update the run's value when there is no SaveLoad to
 * store through.
 */
#include "frame/Settings.h"

#include <cstdint>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "frame/ManageEvent.h"

namespace cumbre::settings {

namespace {

constexpr int kFps60 = 60;
constexpr int kFps30 = 30;

}  // namespace

std::optional<PlayerPrefsData::Data> Saved(const char* key) {
  SaveLoad* save = SaveLoad::Save.get().get();
  return save ? save->GetData(key) : std::nullopt;
}

void Store(const char* key, PlayerPrefsData::Data value) {
  SaveLoad* save = SaveLoad::Save.get().get();
  if (!save) {
    engine::log::Error("no SaveLoad: setting '{}' applies to this run only", key);
    return;
  }
  save->SaveData(key, value);
}

void Idioma(int amount) {
  // The explicit int32_t selects the int alternative of Data, which only a record of kind kInt
  // accepts.
  Store("idioma", int32_t{amount});
  SaveLoad::idioma = amount;
  // Raised last, so a listener that reads SaveLoad::idioma already gets the new language.
  ManageEvent::Emit(&ManageEvent::UpdateLanguage, "UpdateLanguage");
}

void Sensibilidad(float value) {
  Store("sensibilidad", value);
  SaveLoad::sensibilidad = value;
}

void SensibilidadTurret(float value) {
  Store("sensibilidadTurret", value);
  SaveLoad::sensibilidadTurret = value;
}

void Calidad(engine::Context& context, int amount) {
  // A level the engine refuses (and logs) is not kept either.
  if (!engine::RenderSettings::Of(context).SetQualityLevel(amount)) return;
  Store("calidad", int32_t{amount});
  SaveLoad::calidad = amount;
}

void Fps(engine::Context& context, int amount) {
  engine::RenderSettings::Of(context).SetTargetFrameRate(amount == 0 ? kFps60 : kFps30);
  // The menu's choice is stored, not the rate: choosing 1 sets 30 frames per second and saves 1,
  // which FillControls can hand straight back to the dropdown.
  Store("fps", int32_t{amount});
  SaveLoad::fps = amount;
}

void FillControls(const Controls& controls, float sensibilidadAbsent) {
  if (controls.calidad) controls.calidad->SetValue(SavedOr<int32_t>("calidad", 0));
  if (controls.fps) controls.fps->SetValue(SavedOr<int32_t>("fps", 0));
  if (controls.sensibilidad) {
    controls.sensibilidad->SetValue(SavedOr<float>("sensibilidad", sensibilidadAbsent));
  }
  if (controls.idioma) controls.idioma->SetValue(SavedOr<int32_t>("idioma", 0));
}

}  // namespace cumbre::settings
