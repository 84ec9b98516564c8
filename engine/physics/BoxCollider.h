#pragma once
// A box collider: `size` is the full size along the object's local axes, before scale.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};

  ShapeDesc Shape() const override {
    return {ShapeDesc::Kind::Box, size, 1, nullptr, false, center, isTrigger};
  }
  static void Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCollider(t);
    t.Field("size", &BoxCollider::size);
  }
};

}  // namespace engine
