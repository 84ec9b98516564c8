#pragma once
// The main menu: the settings it shows come from the saved records when it opens, and each
// change of a control (bound in the scene to the operations below) applies and saves the new
// value. Filling a control with the value it already has changes nothing and saves nothing.
// It also starts a single-player map, records the privacy consent, quits and opens addresses.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"

namespace cumbre {

class Menu : public engine::Component {
 public:
  // The preferences key of the privacy consent (0 accepted, 1 rejected) the advertising reads.
  static constexpr const char* kConsentKey = "npa";
  // Regions the lobby's dropdown offers.
  static constexpr int kMaxRegion = 5;

  engine::Ref<engine::Object> politicas;
  engine::Ref<engine::Object> menuPrincipal;
  engine::Ref<engine::Dropdown> idioma;
  engine::Ref<engine::Dropdown> calidad;
  engine::Ref<engine::Dropdown> fps;
  engine::Ref<engine::Dropdown> region;
  engine::Ref<engine::Slider> sensibilidad;
  engine::Ref<engine::InputField> nombre;

  void Idioma(int amount);
  void Sensibilidad(float value);
  void SensibilidadTurret(float value);
  void Calidad(int amount);
  // 0: 60 frames per second; anything else: 30.
  void Fps(int amount);
  void Offline();
  void Online();
  // Starts the single-player map of table id `IdScene` through the loading scene.
  void PlayAlone(int IdScene);
  void Aceptar();
  void Rechazar();
  void Salir();
  void OpenUrl(std::string url);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Menu>& t);

 private:
  void FillControls();
  void Consent(int value);
};

}  // namespace cumbre
