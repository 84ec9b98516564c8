#pragma once
// A marker naming a place; pointers match a target's place against it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace cumbre {

class Location : public engine::Component {
 public:
  std::string idLocation;

  static void Describe(engine::TypeBuilder<Location>& t) {
    t.Field("idLocation", &Location::idLocation);
  }
};

}  // namespace cumbre
