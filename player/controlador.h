#pragma once
// The player character's controller. For now only the flags and references that the touch
// controls and the motor read; the controller's own behaviour comes with the player controller.
#include <array>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace cumbre {

class cam;
class motor;

enum class Genero { Male, Female };

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::Genero> {
  static constexpr std::array<std::pair<std::string_view, cumbre::Genero>, 2> values{
      {{"Male", cumbre::Genero::Male}, {"Female", cumbre::Genero::Female}}};
};

namespace cumbre {

class controlador : public engine::Component {
 public:
  Genero genero = Genero::Male;
  // An interactable object is in reach.
  bool interactuar = false;
  // A vaultable obstacle lies ahead.
  bool obstaculo = false;
  // Carrying something heavy.
  bool cargando = false;
  // Inside a scripted action.
  bool haciendo = false;
  engine::Ref<engine::Animator> anim;
  engine::Ref<cumbre::motor> motor;
  engine::Ref<cumbre::cam> camara;
  // The idle state's name on layer 0.
  std::string Reposo = "Reposo";
  // The locomotion-mode float parameter: 0 idle, 1 walk, 2 run.
  std::string parametro = "RotarCaminar";
};

}  // namespace cumbre
