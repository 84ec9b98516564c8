/*
 * Looks up an action button by its key and changes how it is drawn or shown, with the image and
 * the caption checked separately because a button may have either one unset.
 */
#include "player/Boton.h"

#include <algorithm>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace cumbre {

void Boton::AplicarAlpha(bool isPress) const {
  if (!button) return;
  button->color = engine::Color{1, 1, 1, isPress ? alphaPress : alphaNormal};
}

void Boton::SetVisible(bool visible) const {
  if (button) button->object().SetActive(visible);
  if (texto) texto->object().SetActive(visible);
}

void Boton::Describe(engine::StructBuilder<Boton>& s) {
  s.Field("idName", &Boton::idName)
      .Field("button", &Boton::button)
      .Field("texto", &Boton::texto)
      .Field("alphaPress", &Boton::alphaPress)
      .Field("alphaNormal", &Boton::alphaNormal);
}

const Boton* PackBoton::Press(std::string_view key) const {
  const auto it = std::find_if(botones.begin(), botones.end(),
                               [key](const Boton& b) { return b.idName == key; });
  // The pointer aims into botones itself, so adding or removing buttons there can leave it
  // dangling.
  return it == botones.end() ? nullptr : &*it;
}

Boton* PackBoton::Press(std::string_view key) {
  // as_const selects the const overload, which does the search; without it this call would recurse
  // into itself. Casting const away is legal because this pack is not const here.
  return const_cast<Boton*>(std::as_const(*this).Press(key));
}

void PackBoton::Describe(engine::StructBuilder<PackBoton>& s) {
  s.Field("name", &PackBoton::name)
      .Field("id", &PackBoton::id)
      .Field("modifierAlpha", &PackBoton::modifierAlpha)
      .Field("botones", &PackBoton::botones);
}

}  // namespace cumbre
