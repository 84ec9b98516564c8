#pragma once
// The option texts of dropdowns in the four languages, one string per option in option order,
// and the dropdowns that show them.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/ui/Dropdown.h"

namespace cumbre {

struct DropDownText {
  std::vector<std::string> ing;
  std::vector<std::string> esp;
  std::vector<std::string> rus;
  std::vector<std::string> por;
  std::vector<engine::Ref<engine::Dropdown>> papel;
  // The four lists in language order, gathered on first use.
  std::vector<std::vector<std::string>> lista;

  // Gives every option of every dropdown the current language's string of its index and
  // refreshes the caption. A dropdown with more options than strings keeps the old texts of
  // the rest and is logged; the next dropdown is handled all the same.
  void UpdateLanguaje();

  static void Describe(engine::StructBuilder<DropDownText>& s);

 private:
  void Apply(engine::Dropdown& dropdown, const std::vector<std::string>& texts) const;
};

}  // namespace cumbre
