#pragma once
// Which template source of the sound player a sound takes: "local" or "global".
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Fields.h"

namespace cumbre {

enum class TypeSound { Local = 0, Global = 1 };

inline const char* TemplateName(TypeSound type) {
  return type == TypeSound::Global ? "global" : "local";
}

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::TypeSound> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeSound>, 2> values{
      {{"Local", cumbre::TypeSound::Local}, {"Global", cumbre::TypeSound::Global}}};
};
