#include "menus/Menu.h"

#include <algorithm>
#include <optional>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSettings.h"
#include "frame/ManageEvent.h"
#include "frame/SaveLoad.h"
#include "menus/LoadScene.h"

namespace cumbre {

namespace {

constexpr float kDefaultSensibilidad = 2;
constexpr int kFps60 = 60;
constexpr int kFps30 = 30;

std::optional<PlayerPrefsData::Data> Saved(const char* key) {
  SaveLoad* save = SaveLoad::Save.get().get();
  return save ? save->GetData(key) : std::nullopt;
}

template <class T>
T SavedOr(const char* key, T absent) {
  std::optional<PlayerPrefsData::Data> data = Saved(key);
  const T* value = data ? std::get_if<T>(&*data) : nullptr;
  return value ? *value : absent;
}

void Store(const char* key, PlayerPrefsData::Data value) {
  SaveLoad* save = SaveLoad::Save.get().get();
  if (!save) {
    engine::log::Error("no SaveLoad: setting '{}' applies to this run only", key);
    return;
  }
  save->SaveData(key, value);
}

}  // namespace

void Menu::OnCreate() {
  FillControls();
}

void Menu::FillControls() {
  if (calidad) calidad->SetValue(SavedOr<int32_t>("calidad", 0));
  if (fps) fps->SetValue(SavedOr<int32_t>("fps", 0));
  if (sensibilidad) sensibilidad->SetValue(SavedOr<float>("sensibilidad", kDefaultSensibilidad));
  if (region) region->SetValue(std::clamp(SavedOr<int32_t>("region", 0), 0, kMaxRegion));
  if (std::optional<PlayerPrefsData::Data> saved = Saved("nombre")) {
    if (const auto* name = std::get_if<std::string>(&*saved)) {
      if (nombre) nombre->SetText(*name);
      SaveLoad::nombre = *name;
    }
  }
  if (idioma) idioma->SetValue(SavedOr<int32_t>("idioma", 0));
}

void Menu::Idioma(int amount) {
  Store("idioma", int32_t{amount});
  SaveLoad::idioma = amount;
  ManageEvent::Emit(&ManageEvent::UpdateLanguage, "UpdateLanguage");
}

void Menu::Sensibilidad(float value) {
  Store("sensibilidad", value);
  SaveLoad::sensibilidad = value;
}

void Menu::SensibilidadTurret(float value) {
  Store("sensibilidadTurret", value);
  SaveLoad::sensibilidadTurret = value;
}

void Menu::Calidad(int amount) {
  // A level the engine refuses (and logs) is not kept either.
  if (!engine::RenderSettings::Of(context()).SetQualityLevel(amount)) return;
  Store("calidad", int32_t{amount});
  SaveLoad::calidad = amount;
}

void Menu::Fps(int amount) {
  engine::RenderSettings::Of(context()).SetTargetFrameRate(amount == 0 ? kFps60 : kFps30);
  Store("fps", int32_t{amount});
  SaveLoad::fps = amount;
}

void Menu::Offline() {
  SaveLoad::multijugador = false;
}

void Menu::Online() {
  SaveLoad::multijugador = true;
}

void Menu::PlayAlone(int IdScene) {
  SaveLoad::multijugador = false;
  LoadThroughLoadingScene(context(), IdScene);
}

void Menu::Aceptar() {
  Consent(0);
}

void Menu::Rechazar() {
  Consent(1);
}

void Menu::Consent(int value) {
  engine::PrefsStore& prefs = context().prefs();
  prefs.SetInt(kConsentKey, value);
  prefs.Save();
}

void Menu::Salir() {
  engine::Platform::Of(context()).application().Quit();
}

void Menu::OpenUrl(std::string url) {
  // The application refuses (and logs) anything but a web address.
  engine::Platform::Of(context()).application().OpenURL(url);
}

void Menu::Describe(engine::TypeBuilder<Menu>& t) {
  t.Field("politicas", &Menu::politicas)
      .Field("menuPrincipal", &Menu::menuPrincipal)
      .Field("idioma", &Menu::idioma)
      .Field("calidad", &Menu::calidad)
      .Field("fps", &Menu::fps)
      .Field("region", &Menu::region)
      .Field("sensibilidad", &Menu::sensibilidad)
      .Field("nombre", &Menu::nombre);
  t.Method("Idioma", &Menu::Idioma);
  t.Method("Sensibilidad", &Menu::Sensibilidad);
  t.Method("SensibilidadTurret", &Menu::SensibilidadTurret);
  t.Method("Calidad", &Menu::Calidad);
  t.Method("Fps", &Menu::Fps);
  t.Method("Offline", &Menu::Offline);
  t.Method("Online", &Menu::Online);
  t.Method("PlayAlone", &Menu::PlayAlone);
  t.Method("Aceptar", &Menu::Aceptar);
  t.Method("Rechazar", &Menu::Rechazar);
  t.Method("Salir", &Menu::Salir);
  t.Method("OpenUrl", &Menu::OpenUrl);
}

}  // namespace cumbre
