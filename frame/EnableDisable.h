#pragma once
// Scene events fired when this component or its object is switched on and off.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

namespace cumbre {

class EnableDisable : public engine::Component {
 public:
  engine::Event<> Enable;
  engine::Event<> Disable;

  void OnActivate() override { Enable.Invoke(); }
  void OnDeactivate() override { Disable.Invoke(); }

  static void Describe(engine::TypeBuilder<EnableDisable>& t) {
    t.Field("Enable", &EnableDisable::Enable).Field("Disable", &EnableDisable::Disable);
  }
};

}  // namespace cumbre
