/*
 * Loads, applies and saves the layout of one on-screen control. Cargar must come first: it records
 * the size and position the scene gave the control, which Escalar and Reset work from, and then
 * applies the saved values. The editing calls change only the pieces and the fields; nothing
 * reaches the preferences store until Guardar.
 */
#include "menus/SimpleButton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/Idioma.h"
#include "multiplayer/FixPos.h"

namespace cumbre {

namespace {

// The image on the piece, or failing that its text.
engine::Graphic* Look(const engine::RectTransform& piece) {
  if (auto* image = piece.GetComponent<engine::Image>()) return image;
  return piece.GetComponent<engine::Text>();
}

}  // namespace

// The object's name is part of the key, so renaming the object loses its saved layout, and two
// controls of one name share theirs.
std::string SimpleButton::Key(const char* suffix) const {
  return object().name() + suffix;
}

float SimpleButton::Saved(const char* suffix, float fallback) const {
  const float value = context().prefs().GetFloat(Key(suffix), fallback);
  return std::isfinite(value) ? value : fallback;
}

std::vector<engine::RectTransform*> SimpleButton::Pieces(bool children) const {
  std::vector<engine::RectTransform*> out;
  for (const auto& piece : rootBut) {
    if (piece) out.push_back(piece.get());
  }
  if (!children) return out;
  for (const auto& piece : childBut) {
    if (piece) out.push_back(piece.get());
  }
  return out;
}

void SimpleButton::Cargar() {
  if (wasReload) return;
  engine::RectTransform* reference = Reference();
  if (!reference) {
    engine::log::Error(
        "SimpleButton on '{}': rootBut has no reference piece; its layout is not "
        "loaded",
        object().name());
    return;
  }
  // Set before the calls below because Escalar resizes nothing until it is true. The originals are
  // read before anything changes; a second load would take the edited layout for the original one.
  wasReload = true;
  originalSize = reference->size();
  originalPos = ScreenPosition(*reference);
  Transparencia(Saved(kTransparency, 1));
  Escalar(Saved(kSize, 0));
  const engine::Vec2 saved{Saved(kPositionX, originalPos.x), Saved(kPositionY, originalPos.y)};
  PlaceOnScreen(*reference, saved, nullptr);
  // Reads back where PlaceOnScreen put the reference piece and brings the other root pieces to the
  // same point.
  Mover(ScreenPosition(*reference));
}

std::string SimpleButton::Seleccionar() {
  std::string name = Localized(traductor);
  Seleccionado.Invoke();
  return name;
}

void SimpleButton::Deseleccionar() {
  Deseleccionado.Invoke();
}

void SimpleButton::Mover(engine::Vec2 newPos) {
  for (engine::RectTransform* piece : Pieces(false)) piece->transform().SetPosition({newPos, 0});
}

// Sizes follow the size at load, so nothing is resized before it. A size offset below -1 would
// turn the control inside out: it shrinks to nothing instead.
std::vector<engine::RectTransform*> SimpleButton::Escalar(float amount) {
  escala = amount;
  if (!wasReload) return {};
  std::vector<engine::RectTransform*> pieces = Pieces(false);
  for (engine::RectTransform* piece : pieces) {
    // Each root piece takes the reference piece's size as its base: 100 x 40 with an offset of 0.5
    // becomes 150 x 60.
    piece->SetSize(originalSize * std::max(0.0f, 1 + amount));
  }
  return pieces;
}

void SimpleButton::Transparencia(float amount) {
  transparencia = amount;
  for (engine::RectTransform* piece : Pieces(true)) {
    // The setting scales the full opacity: alpha 0.2 at 0.5 gives 0.1.
    if (engine::Graphic* look = Look(*piece)) look->color.a = alpha * amount;
  }
}

void SimpleButton::Guardar() {
  engine::RectTransform* reference = Reference();
  if (!reference) return;
  const engine::Vec2 at = ScreenPosition(*reference);
  engine::PrefsStore& prefs = context().prefs();
  prefs.SetFloat(Key(kTransparency), transparencia);
  prefs.SetFloat(Key(kSize), escala);
  prefs.SetFloat(Key(kPositionX), at.x);
  prefs.SetFloat(Key(kPositionY), at.y);
  prefs.Save();
}

void SimpleButton::Reset() {
  // Before loading, the originals are still zero and would send the control to the screen origin
  // with no size.
  if (!wasReload) return;
  Transparencia(1);
  Escalar(0);
  Mover(originalPos);
}

void SimpleButton::Describe(engine::TypeBuilder<SimpleButton>& t) {
  DescribeSetting(t);
  t.Field("alpha", &SimpleButton::alpha);
}

}  // namespace cumbre
