#pragma once
// Keeps one object facing another while this component is active.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class LookAt : public engine::Component {
 public:
  engine::Ref<engine::Transform> obj;
  engine::Ref<engine::Transform> target;

  void OnActivate() override { look = true; }
  void OnDeactivate() override { look = false; }
  void Tick() override;

  static void Describe(engine::TypeBuilder<LookAt>& t) {
    t.Field("obj", &LookAt::obj).Field("target", &LookAt::target);
  }

 private:
  bool look = false;
};

}  // namespace cumbre
