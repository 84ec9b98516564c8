#pragma once
// One label in the four languages, and the text elements that show it.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "frame/Idioma.h"

namespace cumbre {

struct Texto {
  std::string Ing;
  std::string Esp;
  std::string Rus;
  std::string Por;
  std::vector<engine::Ref<engine::Text>> papel;

  // Writes the current language's string into every text element (missing ones are skipped);
  // nothing when there are none. A language outside the four writes an empty text.
  void Escribir();
  // Which language was written last.
  const std::array<bool, kIdiomas>& idiomas() const { return idiomas_; }

  static void Describe(engine::StructBuilder<Texto>& s);

 private:
  std::array<bool, kIdiomas> idiomas_{};
};

}  // namespace cumbre
