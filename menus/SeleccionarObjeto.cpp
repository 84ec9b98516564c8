/*
 * Handles the choice of one option within a pack, such as a part of a character's look.
 * Seleccionar switches the options off, settles which one counts as chosen, and gives it to Apply,
 * which shows it, passes it to the characters and records it. idPack ties these together: it is
 * the preferences key, the pack named to the characters and the entry in the run settings. Screens
 * with the same idPack therefore share one remembered choice.
 */
#include "menus/SeleccionarObjeto.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "menus/SavedChoice.h"
#include "menus/SeleccionarJugador.h"
#include "player/Jugador.h"

namespace cumbre {

void PlayerResource::Status(bool active) const {
  SetObjectsActive(objects, active);
  (active ? Selected : UnSelected).Invoke();
}

void PlayerResource::Describe(engine::StructBuilder<PlayerResource>& s) {
  s.Field("empty", &PlayerResource::empty)
      .Field("idObj", &PlayerResource::idObj)
      .Field("idExtra", &PlayerResource::idExtra)
      .Field("objects", &PlayerResource::objects)
      .Field("Selected", &PlayerResource::Selected)
      .Field("UnSelected", &PlayerResource::UnSelected);
}

void SeleccionarObjeto::OnActivate() {
  if (objetos.empty()) {
    engine::log::Error("'{}': pack \"{}\" has no options (objetos); nothing is chosen",
                       object().name(), idPack);
    return;
  }
  // The run's first showing is the character screen's: it ends when that screen closes.
  const bool prune = SaveLoad::firstTimeCharacter.get() && !saveData;
  auto offered = [this](const std::string& id) {
    return std::any_of(objetos.begin(), objetos.end(),
                       [&](const PlayerResource& o) { return o.idObj == id; });
  };
  Seleccionar(SavedChoice(object().name(), idPack, prune, offered, objetos.front().idObj));
}

void SeleccionarObjeto::Seleccionar(const std::string& idObj) {
  // The current option is switched off too. With options a, b and c, choosing c raises UnSelected
  // on all three and then Selected on c.
  for (const PlayerResource& option : objetos) option.Status(false);
  auto found = std::find_if(objetos.begin(), objetos.end(),
                            [&](const PlayerResource& o) { return o.idObj == idObj; });
  if (found != objetos.end()) {
    // An unknown id skips this and keeps the index. If b was chosen, b is applied again below,
    // which shows it once more after the loop above hid it.
    actualSelected_ = static_cast<size_t>(found - objetos.begin());
  } else if (const PlayerResource* previous = actualSelected()) {
    engine::log::Warn("'{}': pack \"{}\" has no option \"{}\"; \"{}\" stays chosen",
                      object().name(), idPack, engine::LogText(idObj), previous->idObj);
  } else {
    engine::log::Warn(
        "'{}': pack \"{}\" has no option \"{}\" and none was chosen; nothing is shown",
        object().name(), idPack, engine::LogText(idObj));
    // With nothing to fall back on, neither the preferences nor the run settings are touched.
    return;
  }
  // Not null here: the index was either just set from a match or confirmed by the previous-choice
  // check.
  Apply(*actualSelected());
}

void SeleccionarObjeto::Apply(const PlayerResource& chosen) {
  chosen.Status(true);
  // A list of one id, so the characters show this option alone within the pack.
  if (jugadores) jugadores->UpdateObject(idPack, {chosen.idObj});
  // Stored before the run settings are looked up, so the choice is remembered even when the scene
  // has none.
  SaveChoice(idPack, chosen.idObj);
  SaveLoad* save = RunSettings(object().name(), chosen.idObj);
  if (!save) return;
  // An empty option means nothing is worn for this pack, so its entry is removed rather than set.
  // Its id is still stored in the preferences, and the next showing selects it again.
  if (chosen.empty) {
    save->RemoveCustomizeObj(idPack);
  } else {
    save->SetObject(idPack, chosen.idObj, typeData, chosen.idExtra, HashtableName);
  }
}

const PlayerResource* SeleccionarObjeto::actualSelected() const {
  // Guards against an index left over from a longer list; callers get null and must check for it.
  return actualSelected_ && *actualSelected_ < objetos.size() ? &objetos[*actualSelected_]
                                                              : nullptr;
}

void SeleccionarObjeto::Describe(engine::TypeBuilder<SeleccionarObjeto>& t) {
  t.Field("typeData", &SeleccionarObjeto::typeData)
      .Field("HashtableName", &SeleccionarObjeto::HashtableName)
      .Field("idPack", &SeleccionarObjeto::idPack)
      .Field("jugadores", &SeleccionarObjeto::jugadores)
      .Field("objetos", &SeleccionarObjeto::objetos)
      .Field("saveData", &SeleccionarObjeto::saveData);
  t.Method("Seleccionar", &SeleccionarObjeto::Seleccionar);
}

}  // namespace cumbre
