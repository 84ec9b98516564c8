#pragma once
// The game's texts come in four languages, in this order; SaveLoad::idioma picks one. Every
// per-language lookup goes through Localized, which never reads out of range: a list without an
// entry for the language (or a language index outside 0..3) gives an empty text.
#include <span>
#include <string>

namespace cumbre {

enum class Idioma { Ingles = 0, Espanol = 1, Ruso = 2, Portugues = 3 };
inline constexpr int kIdiomas = 4;

// The entry of `texts` for `idioma`, or an empty text.
const std::string& Localized(std::span<const std::string> texts, int idioma);
// The entry for the current language (SaveLoad::idioma).
const std::string& Localized(std::span<const std::string> texts);

}  // namespace cumbre
