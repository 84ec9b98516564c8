#pragma once
// The base of every collider component. A collider takes part in physics while it is active and
// enabled: it registers with the client's PhysicsWorld on activation and leaves on deactivation
// or destruction (ending its trigger and contact pairs with exit callbacks, once).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Rigidbody;
struct ColliderSlot;
struct MeshData;

// The geometry a collider asks for, in its object's local space before scale. Two equal
// descriptions build the same physics shape, which is how the world notices a changed collider.
struct ShapeDesc {
  enum class Kind { None, Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::None;
  Vec3 size{0};  // box: full size; sphere: (radius, 0, 0); capsule: (radius, height, 0)
  int axis = 1;  // capsule: 0 = X, 1 = Y, 2 = Z
  std::shared_ptr<const MeshData> mesh;
  bool convex = false;
  Vec3 center{0};
  bool trigger = false;
  bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};

  Collider();

  // The rigid body this collider moves with: the nearest active one on its object or a parent.
  Rigidbody* attachedRigidbody() const;
  const std::string& tag() const;
  int layer() const;
  // Whether the collider is in the physics world now.
  bool registered() const { return slot_ != nullptr; }
  // The point of this collider nearest to `point`; `point` itself when it is inside.
  Vec3 ClosestPoint(Vec3 point) const;
  // Creation order, which makes query results and callbacks come in a stable order.
  uint64_t order() const { return order_; }

  virtual ShapeDesc Shape() const = 0;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 protected:
  template <class T>
  static void DescribeCollider(TypeBuilder<T>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
  }

 private:
  friend class PhysicsWorld;
  ColliderSlot* slot_ = nullptr;
  uint64_t order_;
};

}  // namespace engine
