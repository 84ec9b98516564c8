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

  static void Describe(engine::StructBuilder<ObjectPlayer>& s);
};

// The options of one pack on one character.
struct PackObjectPlayer {
  std::string idPack;
  std::vector<ObjectPlayer> objects;

  static void Describe(engine::StructBuilder<PackObjectPlayer>& s);
};

struct Jugador {
  std::string idName;
  std::vector<engine::Ref<engine::Transform>> jugador;
  std::vector<PackObjectPlayer> objetos;
  engine::Event<> Selected;
  engine::Event<> UnSelected;

  static void Describe(engine::StructBuilder<Jugador>& s);
};

}  // namespace cumbre
