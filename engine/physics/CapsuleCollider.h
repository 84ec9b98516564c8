#pragma once
// A capsule collider: `height` is the full height, caps included, along axis `direction`
// (0 = X, 1 = Y, 2 = Z); a height below twice the radius makes a sphere.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  ShapeDesc Shape() const override {
    return {ShapeDesc::Kind::Capsule,
            {radius, height, 0},
            direction,
            nullptr,
            false,
            center,
            isTrigger};
  }
  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeCollider(t);
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
  }
};

}  // namespace engine
