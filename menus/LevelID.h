#pragma once
// One entry of the loading scene's table: the id the menus use for a scene, and its name in the
// build list.
#include <string>

#include "engine/core/Fields.h"

namespace cumbre {

struct LevelID {
  int id = 0;
  std::string LevelName;

  static void Describe(engine::StructBuilder<LevelID>& s) {
    s.Field("id", &LevelID::id).Field("LevelName", &LevelID::LevelName);
  }
};

}  // namespace cumbre
