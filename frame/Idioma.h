#pragma once
// The game's texts come in four languages, in this order; SaveLoad::idioma picks one. Every
// per-language lookup goes through these helpers, which never read out of range: a list without
// an entry for the language (or a language index outside 0..3) gives nothing, shown as an empty
// text.
#include <array>
#include <span>
#include <string>

namespace cumbre {

enum class Idioma { Ingles = 0, Espanol = 1, Ruso = 2, Portugues = 3 };
inline constexpr int kIdiomas = 4;

// Whether `idioma` names one of the four languages.
constexpr bool IsIdioma(int idioma) {
  return idioma >= 0 && idioma < kIdiomas;
}

// The entry of `entries` for `idioma`; null when the language is unknown or has no entry.
template <class T>
const T* LocalizedEntry(std::span<const T> entries, int idioma) {
  if (!IsIdioma(idioma) || static_cast<size_t>(idioma) >= entries.size()) return nullptr;
  return &entries[static_cast<size_t>(idioma)];
}

// The entry of `texts` for `idioma`, or an empty text.
const std::string& Localized(std::span<const std::string> texts, int idioma);
// The entry for the current language (SaveLoad::idioma).
const std::string& Localized(std::span<const std::string> texts);
// The same for a text kept as four fields, one per language in language order (null fields
// read as empty).
const std::string& Localized(const std::array<const std::string*, kIdiomas>& texts, int idioma);

}  // namespace cumbre
