/*
 * Runs the choice of a character, from the remembered id to the visible model. OnActivate resolves
 * an id and passes it to Seleccionar, the same path a button takes, so display, preferences, run
 * settings and lobby are updated together. The choice is held as an index into jugadores, which
 * actualSelect turns back into a character.
 */
#include "menus/SeleccionarJugador.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "frame/SaveLoad.h"
#include "menus/SavedChoice.h"

namespace cumbre {

void SeleccionarJugador::OnActivate() {
  if (jugadores.empty()) {
    engine::log::Error("'{}': no characters (jugadores); nothing is chosen", object().name());
    return;
  }
  // An unknown saved id is dropped only while the first-showing flag is set and guardarSeleccion
  // is off. Otherwise it reaches Seleccionar, which logs it and hides the characters.
  const bool prune = SaveLoad::firstTimeCharacter.get() && !guardarSeleccion;
  auto offered = [this](const std::string& id) {
    return std::any_of(jugadores.begin(), jugadores.end(),
                       [&](const Jugador& j) { return j.idName == id; });
  };
  Seleccionar(SavedChoice(object().name(), key_, prune, offered, jugadores.front().idName));
}

void SeleccionarJugador::OnDeactivate() {
  // The option screens read this flag too, so closing this screen also ends their pruning.
  SaveLoad::firstTimeCharacter.get() = false;
}

void SeleccionarJugador::Seleccionar(const std::string& idPlayer) {
  // The others are hidden before the chosen one is shown, so anything they share with it ends up
  // visible.
  for (const Jugador& j : jugadores) {
    if (j.idName != idPlayer) j.PlayerActive(false);
  }
  auto chosen = std::find_if(jugadores.begin(), jugadores.end(),
                             [&](const Jugador& j) { return j.idName == idPlayer; });
  // Returning here keeps an unknown id out of the preferences, the run settings and the lobby.
  if (chosen == jugadores.end()) {
    const Jugador* kept = actualSelect();
    engine::log::Error(
        "'{}': no player with this name was found (\"{}\"); every character is hidden and the "
        "choice stays {}",
        object().name(), engine::LogText(idPlayer),
        kept ? fmt::format("\"{}\"", kept->idName) : std::string("empty"));
    return;
  }
  // An index stays meaningful if the vector reallocates, where a pointer would dangle.
  actualSelect_ = static_cast<size_t>(chosen - jugadores.begin());
  chosen->PlayerActive(true);
  SaveChoice(key_, idPlayer);
  if (SaveLoad* save = RunSettings(object().name(), idPlayer)) save->PlayerId = idPlayer;
  if (mm) mm->CheckPlayButton(&*chosen);
}

void SeleccionarJugador::UpdateObject(const std::string& idPack,
                                      const std::vector<std::string>& lista) {
  for (const Jugador& j : jugadores) j.UpdatePlayerObject(idPack, lista);
}

const Jugador* SeleccionarJugador::actualSelect() const {
  // The range check covers a list that has shrunk since the choice; the result is then null, as
  // before a first choice.
  return actualSelect_ && *actualSelect_ < jugadores.size() ? &jugadores[*actualSelect_] : nullptr;
}

void SeleccionarJugador::Describe(engine::TypeBuilder<SeleccionarJugador>& t) {
  t.Field("mm", &SeleccionarJugador::mm)
      .Field("jugadores", &SeleccionarJugador::jugadores)
      .Field("guardarSeleccion", &SeleccionarJugador::guardarSeleccion);
  t.Method("Seleccionar", &SeleccionarJugador::Seleccionar);
}

}  // namespace cumbre
