/*
 * Swaps the option texts of a group of dropdowns for those of the current language. UpdateLanguaje
 * picks one text list by the saved language index and hands it to Apply once per dropdown, so a
 * null reference is skipped without holding up the rest.
 */
#include "menus/DropDownText.h"

#include <span>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "frame/Idioma.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void DropDownText::UpdateLanguaje() {
  // The order here fixes what each language index means. The copy is made once, so later edits of
  // the four lists go unseen while lista is filled.
  if (lista.empty()) lista = {ing, esp, rus, por};
  static const std::vector<std::string> kNone;
  // When no list is found, kNone stands in: the old texts stay and Apply logs the mismatch.
  const std::vector<std::string>* texts =
      LocalizedEntry(std::span<const std::vector<std::string>>(lista), SaveLoad::idioma.get());
  for (const engine::Ref<engine::Dropdown>& dropdown : papel) {
    if (dropdown) Apply(*dropdown, texts ? *texts : kNone);
  }
}

void DropDownText::Apply(engine::Dropdown& dropdown, const std::vector<std::string>& texts) const {
  std::vector<engine::DropdownOption> options = dropdown.options();
  // With 3 options and 2 texts, the third option keeps its old text; surplus texts are ignored.
  for (size_t i = 0; i < options.size() && i < texts.size(); ++i) options[i].text = texts[i];
  dropdown.SetOptions(std::move(options));
  dropdown.RefreshShownValue();
  if (dropdown.options().size() > texts.size()) {
    engine::log::Error(
        "dropdown '{}' (value {}): {} options but {} texts in language {}; the rest keep their "
        "old texts",
        dropdown.object().name(), dropdown.value(), dropdown.options().size(), texts.size(),
        SaveLoad::idioma.get());
  }
}

void DropDownText::Describe(engine::StructBuilder<DropDownText>& s) {
  s.Field("ing", &DropDownText::ing)
      .Field("esp", &DropDownText::esp)
      .Field("rus", &DropDownText::rus)
      .Field("por", &DropDownText::por)
      .Field("papel", &DropDownText::papel);
}

}  // namespace cumbre
