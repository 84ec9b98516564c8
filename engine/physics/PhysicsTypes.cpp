/*
 * Puts the box, sphere, capsule and mesh colliders, the rigid body and the character mover into
 * the global component registry, one call per type; a new physics component needs its own line
 * here.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
  Registry& r = Registry::Global();
  r.Register<BoxCollider>();
  r.Register<SphereCollider>();
  r.Register<CapsuleCollider>();
  r.Register<MeshCollider>();
  r.Register<Rigidbody>();
  r.Register<CharacterMover>();
}

}  // namespace engine
