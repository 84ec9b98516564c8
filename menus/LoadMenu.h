#pragma once
// The first loading screen: after half a second it loads the menu scene in the background and
// fills its bar over `duracion` seconds, however fast the real load is. Once a tenth of the bar
// has gone, an app-opening advertisement may show (asked once); when it does, the `end`
// sequence runs instead and activates the scene through ActivarEscena. Otherwise the scene
// becomes active when the bar is full.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/Eventos.h"

namespace cumbre {

class LoadMenu : public engine::Component {
 public:
  std::string Scene;
  float duracion = 5;
  engine::Ref<Eventos> end;
  engine::Ref<engine::Image> loadingBar;
  engine::Ref<engine::Text> porcentage;
  float suavizarCarga = 7;  // kept for the scenes; the bar follows the clock

  float progress() const { return progreso; }
  bool advertisementShown() const { return anuncio_; }

  // Lets the loaded scene become active; nothing before the load has started.
  void ActivarEscena();

  void OnCreate() override;
  void OnStart() override;

  static void Describe(engine::TypeBuilder<LoadMenu>& t);

 private:
  engine::Routine Carga();
  // Asks once for the app-opening advertisement; true when it shows.
  bool ShowAdvertisement();

  std::shared_ptr<engine::SceneLoadOperation> operacion_;
  float progreso = 0;
  bool anuncio_ = false;
  bool asked_ = false;
};

}  // namespace cumbre
