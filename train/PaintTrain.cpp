/*
 * Paints a train model with one colour from its palette. The public setters differ only in the
 * test they hand to Paint, which chooses the entry and writes it to the material.
 */
#include "train/PaintTrain.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "frame/ManageGame.h"

namespace cumbre {

void Colores::Describe(engine::StructBuilder<Colores>& s) {
  s.Field("idColor", &Colores::idColor)
      .Field("idNumber", &Colores::idNumber)
      .Field("color", &Colores::color);
}

template <class Match>
void PaintTrain::Paint(Match match) {
  // The empty check also protects the fallback below, since front() on an empty vector is
  // undefined.
  if (!mesh || colores.empty()) return;
  // With duplicate names or numbers the first entry wins.
  auto it = std::find_if(colores.begin(), colores.end(), match);
  const Colores& chosen = it == colores.end() ? colores.front() : *it;
  mesh->material().SetColor(kColorProperty, chosen.color);
}

void PaintTrain::SetColor(const std::string& idColor) {
  Paint([&](const Colores& c) { return c.idColor == idColor; });
}

void PaintTrain::SetColorByIdNumber(int id) {
  Paint([id](const Colores& c) { return c.idNumber == id; });
}

void PaintTrain::SetColor() {
  if (const ManageGame* game = Game()) SetColorByIdNumber(game->ColorTrain);
}

void PaintTrain::Describe(engine::TypeBuilder<PaintTrain>& t) {
  t.Field("mesh", &PaintTrain::mesh).Field("colores", &PaintTrain::colores);
  // The casts pick between the two SetColor overloads, which are registered under different names.
  t.Method("SetColor", static_cast<void (PaintTrain::*)(const std::string&)>(&PaintTrain::SetColor))
      .Method("SetColorByIdNumber", &PaintTrain::SetColorByIdNumber)
      .Method("SetColorFromGame", static_cast<void (PaintTrain::*)()>(&PaintTrain::SetColor));
}

}  // namespace cumbre
