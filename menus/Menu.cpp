/*
 * Links the main menu's controls to the saved settings. On creation, FillControls carries saved
 * values into the controls; afterwards the handlers pass each change on to the settings functions,
 * which the menu shares no state with beyond SaveLoad. The choice between single and multiplayer
 * is kept in SaveLoad::multijugador, and map starts go through the loading scene.
 */
#include "menus/Menu.h"

#include <algorithm>
#include <optional>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "frame/SaveLoad.h"
#include "frame/SceneChain.h"
#include "frame/Settings.h"

namespace cumbre {

namespace {

constexpr float kDefaultSensibilidad = 2;

}  // namespace

void Menu::OnCreate() {
  FillControls();
}

void Menu::FillControls() {
  if (region) {
    // A saved value outside the offered range is pulled to its edge: 9 becomes 5 and -1 becomes 0.
    // Without a record, 0 is used.
    region->SetValue(std::clamp(settings::SavedOr<int32_t>("region", 0), 0, kMaxRegion));
  }
  if (std::optional<PlayerPrefsData::Data> saved = settings::Saved("nombre")) {
    // The record can hold several types. One that is not a string is ignored, leaving both the
    // field and SaveLoad::nombre as they were.
    if (const auto* name = std::get_if<std::string>(&*saved)) {
      if (nombre) nombre->SetText(*name);
      // Set even when the scene has no name field, so the name does not depend on the control.
      SaveLoad::nombre = *name;
    }
  }
  settings::FillControls({idioma, calidad, fps, sensibilidad}, kDefaultSensibilidad);
}

void Menu::Idioma(int amount) {
  settings::Idioma(amount);
}

void Menu::Sensibilidad(float value) {
  settings::Sensibilidad(value);
}

void Menu::SensibilidadTurret(float value) {
  settings::SensibilidadTurret(value);
}

void Menu::Calidad(int amount) {
  settings::Calidad(context(), amount);
}

void Menu::Fps(int amount) {
  settings::Fps(context(), amount);
}

void Menu::Offline() {
  SaveLoad::multijugador = false;
}

void Menu::Online() {
  SaveLoad::multijugador = true;
}

void Menu::PlayAlone(int IdScene) {
  // Clears the flag itself, so a map can be started alone straight after Online, with no call to
  // Offline between. It must precede the scene change.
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
  // Written out at once, so the answer does not wait for some later save. Answering again
  // overwrites the earlier value.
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
  // These names differ from the field names above only in the capital letter: "idioma" is the
  // dropdown and "Idioma" the operation. Keep the case when editing either.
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
