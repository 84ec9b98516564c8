#pragma once
// Inputs and results of the physics queries.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

class Collider;
class Object;
class Rigidbody;
class Transform;

// Whether a query sees trigger colliders; UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;

  Object& object() const;
  Transform& transform() const;
  const std::string& tag() const;
  // The body the hit collider belongs to, or nullptr.
  Rigidbody* rigidbody() const;
};

}  // namespace engine
