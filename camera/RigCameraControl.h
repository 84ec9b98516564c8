#pragma once
// Points the scene's orbit rig at a character: the local player's at its creation, another
// player's while spectating.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace engine {
class Transform;
}

namespace cumbre {

class OrbitRig;

class RigCameraControl : public engine::Component {
 public:
  engine::Ref<OrbitRig> rig;

  // The rig follows `target` and looks at it; without a rig nothing happens.
  void SetTarget(engine::Transform* target);

  static void Describe(engine::TypeBuilder<RigCameraControl>& t);
};

}  // namespace cumbre
