#pragma once
// An orbit camera rig: each late tick it places its object on a sphere around the follow target
// and aims it at the look-at target. Two axis values steer it: the horizontal one is the orbit's
// bearing around the target (degrees, wrapped into [0, 360)), the vertical one its elevation
// (degrees, held within [minVertical, maxVertical]). Colliders between the target and the
// wanted spot pull the camera in, so walls never come between it and the character.
//
// It runs after the components that turn its axes, so a turn shows in the same frame.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/fwd.h"

namespace cumbre {

class OrbitRig : public engine::Component {
 public:
  static constexpr int kExecutionOrder = 100;

  engine::Ref<engine::Transform> follow;
  engine::Ref<engine::Transform> lookAt;
  float horizontalAxis = 0;
  float verticalAxis = 15;
  float minVertical = -30;
  float maxVertical = 70;
  // Distance from the follow target when nothing is in the way.
  float distance = 4;
  // The camera never comes nearer than this, even against a wall.
  float minDistance = 0.5f;
  // Radius of the sphere swept from the target to the camera's spot.
  float clearance = 0.2f;
  engine::LayerMask obstacles = engine::Layers::DefaultRayLayers();

  // Where the camera goes for the current axes and targets; the object's own position when
  // there is no follow target.
  engine::Vec3 DesiredPosition() const;

  void LateTick() override;

  static void Describe(engine::TypeBuilder<OrbitRig>& t);

 private:
  void KeepAxesInRange();
  float ClearDistance(engine::Vec3 centre, engine::Vec3 direction) const;
};

}  // namespace cumbre
