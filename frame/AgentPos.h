#pragma once
// Pins a navigation agent to a target: the agent no longer moves or turns its object, its
// simulated position follows the target, and this object takes the target's rotation.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"

namespace cumbre {

class AgentPos : public engine::Component {
 public:
  engine::Ref<engine::NavAgent> agent;
  engine::Ref<engine::Transform> target;

  void OnStart() override { Follow(); }
  void Tick() override { Follow(); }

  static void Describe(engine::TypeBuilder<AgentPos>& t) {
    t.Field("agent", &AgentPos::agent).Field("target", &AgentPos::target);
  }

 private:
  void Follow();
};

}  // namespace cumbre
