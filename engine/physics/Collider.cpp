/*
 * Ties a collider to its context's physics world: activation registers it, deactivation or
 * destruction unregisters it, and questions about it are answered from its object, that object's
 * parents or the world.
 */
#include "engine/physics/Collider.h"

#include <atomic>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Clients may run on different threads; the order only has to be unique and growing.
std::atomic<uint64_t> nextOrder{1};
}  // namespace

Collider::Collider() : order_(nextOrder++) {}

Rigidbody* Collider::attachedRigidbody() const {
  // An inactive body does not end the search; the walk goes on to the parents.
  for (const Object* o = &object(); o; o = o->parent()) {
    if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

const std::string& Collider::tag() const {
  return object().tag();
}

int Collider::layer() const {
  return object().layer();
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
  const PhysicsWorld* world = context().Find<PhysicsWorld>();
  // Without a world the input point comes back unchanged.
  return world ? world->ClosestPoint(*this, point) : point;
}

void Collider::OnActivate() {
  PhysicsWorld::Of(context()).Register(*this);
}

void Collider::OnDeactivate() {
  if (PhysicsWorld* world = context().Find<PhysicsWorld>()) world->Unregister(*this);
}

void Collider::OnDestroy() {
  OnDeactivate();
}

}  // namespace engine
