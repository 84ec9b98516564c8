#pragma once
// A playable character as the selection screens list it: its id (the name of its template in a
// map scene), the preview models that show it, and per option pack the objects that show each
// option on those models.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

// One option of a pack as a character shows it.
struct ObjectPlayer {
  std::string idObject;
  std::vector<engine::Ref<engine::Transform>> objects;

  // Switches the option's objects on or off.
  void Status(bool active) const;

  static void Describe(engine::StructBuilder<ObjectPlayer>& s);
};

// The options of one pack on one character.
struct PackObjectPlayer {
  std::string idPack;
  std::vector<ObjectPlayer> objects;

  // Hides every option, then shows, for each id listed, the first option with that id.
  void ActiveObjects(const std::vector<std::string>& lista) const;

  static void Describe(engine::StructBuilder<PackObjectPlayer>& s);
};

struct Jugador {
  std::string idName;
  std::vector<engine::Ref<engine::Transform>> jugador;
  std::vector<PackObjectPlayer> objetos;
  engine::Event<> Selected;
  engine::Event<> UnSelected;

  // Shows or hides the preview models, then raises Selected or UnSelected.
  void PlayerActive(bool active) const;
  // Every pack `idPack` of this character shows exactly the options listed.
  void UpdatePlayerObject(const std::string& idPack, const std::vector<std::string>& list) const;

  static void Describe(engine::StructBuilder<Jugador>& s);
};

// Switches each object that is not already in that state; empty references are skipped.
void SetObjectsActive(const std::vector<engine::Ref<engine::Transform>>& objects, bool active);

}  // namespace cumbre
