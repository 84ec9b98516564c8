#pragma once
// A light source; headless it holds what a renderer would light with.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Light : public Component {
 public:
  float intensity = 1;
  Color color;
  float range = 10;

  static void Describe(TypeBuilder<Light>& t) {
    t.Field("intensity", &Light::intensity)
        .Field("color", &Light::color)
        .Field("range", &Light::range);
  }
};

}  // namespace engine
