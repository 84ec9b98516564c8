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

}  // namespace cumbre
