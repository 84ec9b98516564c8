#pragma once
// Follows a target (by default the local player's character) along the chosen axes only.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace cumbre {

class PocisionarXYZ : public engine::Component {
 public:
  engine::Ref<engine::Object> target;
  engine::Ref<engine::Object> thisObj;
  bool x = false;
  bool y = false;
  bool z = false;

  void LateTick() override;

  static void Describe(engine::TypeBuilder<PocisionarXYZ>& t) {
    t.Field("target", &PocisionarXYZ::target)
        .Field("thisObj", &PocisionarXYZ::thisObj)
        .Field("x", &PocisionarXYZ::x)
        .Field("y", &PocisionarXYZ::y)
        .Field("z", &PocisionarXYZ::z);
  }

 private:
  engine::Vec3 pos{0, 0, 0};
};

}  // namespace cumbre
