/*
 * Takes the player from a chosen scene id to a loaded scene waiting behind a tap prompt. OnStart
 * turns the id into a scene name, StartLoadScene launches the Carga routine, and Carga polls the
 * load and eases the bar frame by frame. operacion_ is the shared state: BeginLoad sets it, Carga
 * reads it, and ActivarEscena releases it. Carga never activates the scene itself, so the change
 * waits for a call to ActivarEscena.
 */
#include "menus/LoadAsync.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "frame/SaveLoad.h"
#include "menus/LoadingScreen.h"

namespace cumbre {

namespace {

// The engine reports this share while a held-back load waits for activation.
constexpr float kReadyProgress = 0.9f;
// The eased bar closes only part of its gap per frame and may never reach exactly 1, so the prompt
// appears a little before that.
constexpr float kPromptBar = 0.99f;
constexpr int kMenuId = 0;

int ChosenId() {
  SaveLoad* save = SaveLoad::Save.get().get();
  return save ? save->SceneToLoadIndex : kMenuId;
}

}  // namespace

void LoadAsync::OnCreate() {
  OpenLoadingScreen(context(), loadingBar.get(), porcentage.get());
  barra_ = 0;
  SetActive(skipText, false);
}

void LoadAsync::OnStart() {
  // The name is set before StartLoading is raised, so a listener may call StartLoadScene right
  // away.
  LevelToLoad = ChooseLevel(ChosenId());
  StartLoading.Invoke();
  if (autoLoad) StartLoadScene();
}

std::optional<std::string> LoadAsync::SceneOf(int id) const {
  auto it = std::find_if(SceneToLoad.begin(), SceneToLoad.end(),
                         [id](const LevelID& level) { return level.id == id; });
  if (it == SceneToLoad.end()) return std::nullopt;
  return it->LevelName;
}

// With entries 0 and 3 in the table, id 3 gives its own scene and id 7 logs an error and gives the
// scene of id 0. Without an entry 0, id 7 gives an empty name, which StartLoadScene refuses.
std::string LoadAsync::ChooseLevel(int id) const {
  if (std::optional<std::string> level = SceneOf(id)) return *level;
  std::optional<std::string> menu = SceneOf(kMenuId);
  if (!menu) {
    engine::log::Error("'{}': no scene with id {} in the table, nor a menu (id {}); nothing loads",
                       object().name(), id, kMenuId);
    return {};
  }
  engine::log::Error("'{}': no scene with id {} in the table; the menu '{}' loads instead",
                     object().name(), id, *menu);
  return *menu;
}

void LoadAsync::StartLoadScene() {
  // Both checks are needed: operacion_ is still null while Carga waits out its first frame, and it
  // stays set after Carga has ended.
  if (operacion_ || IsRoutineRunning("Carga")) return;
  if (LevelToLoad.empty()) {
    engine::log::Error("'{}': no scene to load; the loading screen stays", object().name());
    return;
  }
  SetActive(loadingPanel, true);
  StartRoutine("Carga", Carga());
}

void LoadAsync::ActivarEscena() {
  if (operacion_) operacion_->allowSceneActivation = true;
}

engine::Routine LoadAsync::Carga() {
  // Leaves a frame between switching the panel on and starting the load.
  co_await engine::WaitFrame{};
  BeginLoad(LevelToLoad);
  while (true) {
    // A scene missing from the build list fails at once, a broken file once it is read.
    if (operacion_->failed()) {
      engine::log::Error("'{}': scene '{}' cannot be loaded: {}", object().name(), LevelToLoad,
                         operacion_->error());
      if (!BeginMenuInstead()) co_return;
      // Checks the replacement at once, since it can fail immediately too. This happens at most
      // once: LevelToLoad then names the menu, and BeginMenuInstead refuses to load it again.
      continue;
    }
    // An activation granted early can finish the load before any tap; the routine then ends
    // without the prompt's steps.
    if (operacion_->isDone() || ShowFrame()) co_return;
    co_await engine::WaitFrame{};
  }
}

void LoadAsync::BeginLoad(const std::string& scene) {
  // Remembers what is loading now, so that BeginMenuInstead can tell whether the menu itself
  // failed.
  LevelToLoad = scene;
  operacion_ = engine::SceneManager::Of(context()).LoadSceneAsync(scene);
  operacion_->allowSceneActivation = false;
}

bool LoadAsync::BeginMenuInstead() {
  std::optional<std::string> menu = SceneOf(kMenuId);
  if (!menu || *menu == LevelToLoad) {
    engine::log::Error("'{}': no other scene to load; the loading screen stays", object().name());
    return false;
  }
  engine::log::Error("'{}': the menu '{}' loads instead", object().name(), *menu);
  BeginLoad(*menu);
  return true;
}

bool LoadAsync::ShowFrame() {
  progreso = std::clamp(operacion_->progress() / kReadyProgress, 0.0f, 1.0f);
  // Closes a share of the remaining gap: with suavizarCarga 3, a frame of 0.02 s covers 6% of it.
  // The clamp stops a long frame from overshooting: 0.5 s would give 1.5, so the bar lands exactly
  // on progreso.
  barra_ += (progreso - barra_) * std::clamp(clock().deltaTime() * suavizarCarga, 0.0f, 1.0f);
  ShowLoadingShare(barra_, loadingBar.get(), porcentage.get());
  // The bar alone is not enough: at a progreso of 0.995 it can pass 0.99 while the load is
  // unfinished.
  if (barra_ <= kPromptBar || progreso < 1) return false;
  SetActive(skipText, true);
  // Input is read only from here on, so a tap made before the prompt does not count.
  if (!engine::Input::Of(context()).PrimaryPointerDown()) return false;
  // Comes before EndLoading, whose listeners may activate the next scene.
  engine::Platform::Of(context()).advertising().ShowInterstitial();
  EndLoading.Invoke();
  if (skipText) {
    if (auto* fade = skipText->object().GetComponent<engine::Animator>())
      fade->SetBool(kApagar, true);
  }
  return true;
}

void LoadAsync::SetActive(const engine::Ref<engine::Transform>& part, bool active) {
  if (part) part->object().SetActive(active);
}

void LoadAsync::Describe(engine::TypeBuilder<LoadAsync>& t) {
  t.Field("SceneToLoad", &LoadAsync::SceneToLoad)
      .Field("skipText", &LoadAsync::skipText)
      .Field("loadingPanel", &LoadAsync::loadingPanel)
      .Field("autoLoad", &LoadAsync::autoLoad)
      .Field("loadingBar", &LoadAsync::loadingBar)
      .Field("porcentage", &LoadAsync::porcentage)
      .Field("suavizarCarga", &LoadAsync::suavizarCarga)
      .Field("StartLoading", &LoadAsync::StartLoading)
      .Field("EndLoading", &LoadAsync::EndLoading);
  t.Method("StartLoadScene", &LoadAsync::StartLoadScene);
  t.Method("ActivarEscena", &LoadAsync::ActivarEscena);
}

}  // namespace cumbre
