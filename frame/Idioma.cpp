/*
 * Resolves a per-language text to a reference, falling back to one shared empty string.
 */
#include "frame/Idioma.h"

#include "frame/SaveLoad.h"

namespace cumbre {

namespace {
// Static lifetime keeps the returned reference valid after the call.
const std::string kNoText;
}  // namespace

const std::string& Localized(std::span<const std::string> texts, int idioma) {
  const std::string* text = LocalizedEntry(texts, idioma);
  return text ? *text : kNoText;
}

const std::string& Localized(std::span<const std::string> texts) {
  return Localized(texts, SaveLoad::idioma.get());
}

const std::string& Localized(const std::array<const std::string*, kIdiomas>& texts, int idioma) {
  const std::string* const* text =
      LocalizedEntry(std::span<const std::string* const>(texts), idioma);
  // Either the entry or the pointer in it may be null.
  return text && *text ? **text : kNoText;
}

}  // namespace cumbre
