/*
 * Opens the menu scene behind a bar that follows elapsed time. Carga starts the load held back,
 * then advances the bar each frame until it is full or an advertisement takes over. Either way
 * Carga ends there, and the held scene is released through ActivarEscena: by Carga, by
 * ShowAdvertisement, or by what the end sequence triggers.
 */
#include "menus/LoadMenu.h"

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "menus/LoadingScreen.h"

namespace cumbre {

namespace {

constexpr float kDelay = 0.5f;
// The share of the bar after which the advertisement may show.
constexpr float kAdvertisementShare = 0.1f;

}  // namespace

void LoadMenu::OnCreate() {
  OpenLoadingScreen(context(), loadingBar.get(), porcentage.get());
}

void LoadMenu::OnStart() {
  RestartRoutine("Carga", Carga());
}

void LoadMenu::ActivarEscena() {
  if (operacion_) operacion_->allowSceneActivation = true;
}

engine::Routine LoadMenu::Carga() {
  co_await engine::WaitSeconds{kDelay};
  operacion_ = engine::SceneManager::Of(context()).LoadSceneAsync(Scene);
  operacion_->allowSceneActivation = false;
  if (operacion_->failed()) {
    engine::log::Error("'{}': the menu scene '{}' cannot be loaded: {}", object().name(), Scene,
                       operacion_->error());
  }
  float elapsed = 0;
  while (true) {
    // Counting starts after the initial delay. With a duracion of 5, the advertisement's share is
    // passed about 0.5 s into the count, roughly one second after OnStart.
    elapsed += clock().deltaTime();
    // A duracion of zero or less fills the bar on the first pass instead of dividing by it.
    progreso = duracion > 0 ? elapsed / duracion : 1;
    ShowLoadingShare(progreso, loadingBar.get(), porcentage.get());
    // Tested before the full bar, so even an instantly full bar asks for the advertisement first.
    if (progreso > kAdvertisementShare && ShowAdvertisement()) {
      // A missing end needs nothing here, because ShowAdvertisement has already activated the
      // scene.
      if (end) end->Accion();
      co_return;
    }
    if (progreso >= 1) {
      ActivarEscena();
      co_return;
    }
    co_await engine::WaitFrame{};
  }
}

bool LoadMenu::ShowAdvertisement() {
  if (asked_) return false;
  // Set before availability is known, so a refusal is final: an advertisement that becomes ready
  // later in the same bar is not shown.
  asked_ = true;
  engine::Advertising& ads = engine::Platform::Of(context()).advertising();
  if (!ads.CanShowAppOpen()) return false;
  ads.ShowAppOpen();
  anuncio_ = true;
  if (!end) {
    engine::log::Error("'{}': no 'end' sequence after the advertisement; the menu opens now",
                       object().name());
    ActivarEscena();
  }
  return true;
}

void LoadMenu::Describe(engine::TypeBuilder<LoadMenu>& t) {
  t.Field("Scene", &LoadMenu::Scene)
      .Field("duracion", &LoadMenu::duracion)
      .Field("end", &LoadMenu::end)
      .Field("loadingBar", &LoadMenu::loadingBar)
      .Field("porcentage", &LoadMenu::porcentage)
      .Field("suavizarCarga", &LoadMenu::suavizarCarga);
  t.Method("ActivarEscena", &LoadMenu::ActivarEscena);
}

}  // namespace cumbre
