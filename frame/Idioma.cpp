#include "frame/Idioma.h"

#include "frame/SaveLoad.h"

namespace cumbre {

namespace {
const std::string kNoText;
}  // namespace

const std::string& Localized(std::span<const std::string> texts, int idioma) {
  if (idioma < 0 || idioma >= kIdiomas || static_cast<size_t>(idioma) >= texts.size()) {
    return kNoText;
  }
  return texts[static_cast<size_t>(idioma)];
}

const std::string& Localized(std::span<const std::string> texts) {
  return Localized(texts, SaveLoad::idioma.get());
}

}  // namespace cumbre
