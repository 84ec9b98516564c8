#include "player/Jugador.h"

#include "engine/core/Registry.h"

namespace cumbre {

void ObjectPlayer::Describe(engine::StructBuilder<ObjectPlayer>& s) {
  s.Field("idObject", &ObjectPlayer::idObject).Field("objects", &ObjectPlayer::objects);
}

void PackObjectPlayer::Describe(engine::StructBuilder<PackObjectPlayer>& s) {
  s.Field("idPack", &PackObjectPlayer::idPack).Field("objects", &PackObjectPlayer::objects);
}

void Jugador::Describe(engine::StructBuilder<Jugador>& s) {
  s.Field("idName", &Jugador::idName)
      .Field("jugador", &Jugador::jugador)
      .Field("objetos", &Jugador::objetos)
      .Field("Selected", &Jugador::Selected)
      .Field("UnSelected", &Jugador::UnSelected);
}

}  // namespace cumbre
