/*
 * Shows and hides the preview models of a selectable character and the option objects on them.
 * UpdatePlayerObject finds the packs by id, each pack resets and shows its options, and all
 * switching ends in SetObjectsActive, which other components can call too.
 */
#include "player/Jugador.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

void SetObjectsActive(const std::vector<engine::Ref<engine::Transform>>& objects, bool active) {
  for (const engine::Ref<engine::Transform>& t : objects) {
    // activeSelf is the object's own switch, so an object under a hidden parent is still set
    // correctly for when the parent is shown.
    if (t && t->object().activeSelf() != active) t->object().SetActive(active);
  }
}

void ObjectPlayer::Status(bool active) const {
  SetObjectsActive(objects, active);
}

void PackObjectPlayer::ActiveObjects(const std::vector<std::string>& lista) const {
  // Hiding is finished before anything is shown, so an object shared by a listed and an unlisted
  // option ends up visible. An empty list leaves every option hidden.
  for (const ObjectPlayer& option : objects) option.Status(false);
  for (const std::string& id : lista) {
    auto it = std::find_if(objects.begin(), objects.end(),
                           [&](const ObjectPlayer& o) { return o.idObject == id; });
    if (it != objects.end()) it->Status(true);
  }
}

void Jugador::PlayerActive(bool active) const {
  // The models are switched before the event is raised, so its listeners find them in their new
  // state.
  SetObjectsActive(jugador, active);
  (active ? Selected : UnSelected).Invoke();
}

void Jugador::UpdatePlayerObject(const std::string& idPack,
                                 const std::vector<std::string>& list) const {
  for (const PackObjectPlayer& pack : objetos) {
    if (pack.idPack == idPack) pack.ActiveObjects(list);
  }
}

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
