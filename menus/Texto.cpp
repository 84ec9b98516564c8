/*
 * Picks the label's string for the current language, writes it to the text elements and notes
 * which language that was.
 */
#include "menus/Texto.h"

#include "frame/SaveLoad.h"

namespace cumbre {

void Texto::Escribir() {
  if (papel.empty()) return;
  const int current = SaveLoad::idioma.get();
  // Clears the other flags too; a language outside the four leaves them all false.
  for (int i = 0; i < kIdiomas; ++i) idiomas_[static_cast<size_t>(i)] = i == current;
  const std::string& shown = Localized({&Ing, &Esp, &Rus, &Por}, current);
  for (const engine::Ref<engine::Text>& text : papel) {
    if (text) text->SetText(shown);
  }
}

void Texto::Describe(engine::StructBuilder<Texto>& s) {
  s.Field("Ing", &Texto::Ing)
      .Field("Esp", &Texto::Esp)
      .Field("Rus", &Texto::Rus)
      .Field("Por", &Texto::Por)
      .Field("papel", &Texto::papel);
}

}  // namespace cumbre
