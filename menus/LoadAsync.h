#pragma once
// The loading screen between the menu and the maps. It looks the chosen scene up by id in its
// table (id 0 is the menu), loads it in the background with activation held back, and shows the
// progress. Once the load is ready, a prompt asks for a tap; the tap raises EndLoading, whose
// listeners (or the prompt's fade-out) let the scene become active through ActivarEscena.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/LevelID.h"

namespace cumbre {

class LoadAsync : public engine::Component {
 public:
  // The prompt's animator bool that fades it out.
  static constexpr const char* kApagar = "apagar";

  std::vector<LevelID> SceneToLoad;
  engine::Ref<engine::Transform> skipText;
  engine::Ref<engine::Transform> loadingPanel;
  bool autoLoad = false;
  engine::Ref<engine::Image> loadingBar;
  engine::Ref<engine::Text> porcentage;
  float suavizarCarga = 3;
  engine::Event<> StartLoading;
  engine::Event<> EndLoading;

  const std::string& levelToLoad() const { return LevelToLoad; }
  float progress() const { return progreso; }
  float bar() const { return barra_; }

  // Shows the loading panel and starts loading; ignored while a load runs or has run.
  void StartLoadScene();
  // Lets the loaded scene become active; nothing before a load has started.
  void ActivarEscena();

  void OnCreate() override;
  void OnStart() override;

  static void Describe(engine::TypeBuilder<LoadAsync>& t);

 private:
  // The scene of the first entry with that id.
  std::optional<std::string> SceneOf(int id) const;
  std::string ChooseLevel(int id) const;
  engine::Routine Carga();
  // Starts the background load of `scene`, held back.
  void BeginLoad(const std::string& scene);
  // After a failed load: the menu's load (true), unless the menu is what failed.
  bool BeginMenuInstead();
  // One frame of the bar; true once the tap has come.
  bool ShowFrame();
  void SetActive(const engine::Ref<engine::Transform>& part, bool active);

  std::shared_ptr<engine::SceneLoadOperation> operacion_;
  float progreso = 0;
  float barra_ = 0;
  std::string LevelToLoad;
};

}  // namespace cumbre
