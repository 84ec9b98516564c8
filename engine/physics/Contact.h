#pragma once
// What a contact callback receives: the other collider, where the two touch and how fast they
// met. Each side gets its own copy, with the normal pointing from the other collider to it.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Object;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // from the other collider towards this one
  float separation = 0;  // negative while they overlap
};

struct Contact {
  Collider* collider = nullptr;      // the other collider
  Collider* thisCollider = nullptr;  // the collider of the object receiving the callback
  std::vector<ContactPoint> points;  // empty on exit
  Vec3 normal{0};                    // mean of the points' normals
  Vec3 relativeVelocity{0};          // this side's velocity minus the other's, at first touch

  Object* object() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

}  // namespace engine
