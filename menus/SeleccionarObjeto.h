#pragma once
// The screen of one option pack (an outfit piece, the map, the monster variant): shows the
// chosen option, shows it on every character model of the character screen, remembers it in the
// preferences store under the pack's id and hands it to the map scene and the lobby as a
// customization choice of the run (SaveLoad). Buttons call Seleccionar with an option id.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "frame/SaveLoad.h"

namespace cumbre {

class SeleccionarJugador;

// One option of a pack.
struct PlayerResource {
  // The "nothing" option: choosing it removes the pack's choice.
  bool empty = false;
  std::string idObj;
  // The number the option stands for (a scene build index, a monster variant, an outfit piece).
  int idExtra = 0;
  std::vector<engine::Ref<engine::Transform>> objects;
  engine::Event<> Selected;
  engine::Event<> UnSelected;

  // Switches the preview objects, then raises Selected or UnSelected.
  void Status(bool active) const;

  static void Describe(engine::StructBuilder<PlayerResource>& s);
};

class SeleccionarObjeto : public engine::Component {
 public:
  cumbre::TypeData typeData = cumbre::TypeData::NotHashtable;
  // The room-property key the choice travels under ("MAP", "ENE", ...).
  std::string HashtableName;
  // The pack's id, also the preferences-store key of its chosen option.
  std::string idPack;
  engine::Ref<SeleccionarJugador> jugadores;
  // In display order; the first is chosen when nothing is saved.
  std::vector<PlayerResource> objetos;
  // Keeps a saved id that names no option on the first showing of a run.
  bool saveData = false;

  // Hides every option, then shows, remembers and hands on the option `idObj`. An id that names
  // no option keeps the previous choice (shown again); with none, nothing is shown.
  void Seleccionar(const std::string& idObj);
  // The chosen option; null before the first choice.
  const PlayerResource* actualSelected() const;

  void OnActivate() override;

  static void Describe(engine::TypeBuilder<SeleccionarObjeto>& t);

 private:
  // Hands the chosen option to the character models, the store and the run's choices.
  void Apply(const PlayerResource& chosen);

  std::optional<size_t> actualSelected_;
};

}  // namespace cumbre
