#pragma once
// A sphere collider; the radius grows with the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  ShapeDesc Shape() const override {
    return {ShapeDesc::Kind::Sphere, {radius, 0, 0}, 1, nullptr, false, center, isTrigger};
  }
  static void Describe(TypeBuilder<SphereCollider>& t) {
    DescribeCollider(t);
    t.Field("radius", &SphereCollider::radius);
  }
};

}  // namespace engine
