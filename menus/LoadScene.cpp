/*
 * Offers scene changes as operations that take no part in showing progress. Load and ActivarEscena
 * work as a pair through operacion_, with Load first; BackToMenu and Disconned hand over to shared
 * helpers and leave it alone.
 */
#include "menus/LoadScene.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "frame/SceneChain.h"

namespace cumbre {

void LoadScene::Load(std::string nameScene) {
  // A second Load replaces the handle, so ActivarEscena then releases only the newest load.
  operacion_ = engine::SceneManager::Of(context()).LoadSceneAsync(nameScene);
  operacion_->allowSceneActivation = false;
  if (operacion_->failed()) {
    engine::log::Error("'{}': scene '{}' cannot be loaded: {}; this scene stays", object().name(),
                       nameScene, operacion_->error());
  }
}

void LoadScene::ActivarEscena() {
  if (operacion_) operacion_->allowSceneActivation = true;
}

void LoadScene::BackToMenu() {
  LoadThroughLoadingScene(context(), 0);
}

void LoadScene::Disconned() {
  LeaveRoomService(context());
}

void LoadScene::Describe(engine::TypeBuilder<LoadScene>& t) {
  t.Method("Load", &LoadScene::Load);
  t.Method("ActivarEscena", &LoadScene::ActivarEscena);
  t.Method("BackToMenu", &LoadScene::BackToMenu);
  t.Method("Disconned", &LoadScene::Disconned);
}

}  // namespace cumbre
