#pragma once
// The character screen of the menu: shows the chosen character's preview models, remembers the
// choice in the preferences store ("jugadores"), hands it to the map scene (SaveLoad's PlayerId)
// and tells the lobby, which enables its play buttons. Buttons call Seleccionar with an id.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "multiplayer/MenuMultiplayer.h"
#include "player/Jugador.h"

namespace cumbre {

class SeleccionarJugador : public engine::Component {
 public:
  engine::Ref<MenuMultiplayer> mm;
  // In display order; the first is chosen when nothing is saved.
  std::vector<Jugador> jugadores;
  // Keeps a saved id that names no character on the first showing of a run.
  bool guardarSeleccion = false;

  // Hides every other character, then shows and remembers the character `idPlayer`. An id that
  // names no character leaves every character hidden and the choice as it was.
  void Seleccionar(const std::string& idPlayer);
  // Every character shows, in the pack `idPack`, exactly the options listed.
  void UpdateObject(const std::string& idPack, const std::vector<std::string>& lista);
  // The chosen character; null before the first choice.
  const Jugador* actualSelect() const;
  const std::string& key() const { return key_; }

  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<SeleccionarJugador>& t);

 private:
  std::optional<size_t> actualSelect_;
  std::string key_ = "jugadores";
};

}  // namespace cumbre
