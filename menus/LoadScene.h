#pragma once
// Scene changes that buttons ask for: a background load held until ActivarEscena, back to the
// menu through the loading scene, and leaving the room service.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/core/fwd.h"

namespace cumbre {

class LoadScene : public engine::Component {
 public:
  // The loading scene, which loads the scene whose id SaveLoad holds.
  static constexpr const char* kLoadingScene = "Load";

  // Starts loading `nameScene` in the background, held back until ActivarEscena.
  void Load(std::string nameScene);
  // Lets the loaded scene become active; nothing before a load has started.
  void ActivarEscena();
  // The menu (id 0), through the loading scene.
  void BackToMenu();
  // Online and connected: leaves the room service.
  void Disconned();

  static void Describe(engine::TypeBuilder<LoadScene>& t);

 private:
  std::shared_ptr<engine::SceneLoadOperation> operacion_;
};

// Asks the loading scene to load the scene of table id `id`. Without a SaveLoad the id cannot
// be handed over, and the loading scene then loads the menu.
void LoadThroughLoadingScene(engine::Context& context, int id);

}  // namespace cumbre
