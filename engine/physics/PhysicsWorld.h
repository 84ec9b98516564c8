#pragma once
// The physics of one client, on Bullet: the colliders and bodies of its world, the fixed step,
// trigger and contact callbacks, the layer collision matrix and the queries.
//
// Each fixed step: moved transforms are pushed to the physics world (a moved transform moves
// its collider and teleports its body), kinematic bodies go to their MovePosition targets,
// character movers move, Bullet steps once by the fixed step, dynamic bodies are written back
// to their transforms. After the step, trigger and contact pairs are compared with the last
// step's and the enter / stay / exit hooks run on every component of both objects (and of the
// rigid body's object when that is another one), pair by pair in creation order.
//
// Queries see colliders where the last physics step (or SyncTransforms) left them.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/MathUtil.h"
#include "engine/core/System.h"
#include "engine/physics/Queries.h"

namespace engine {

class CharacterMover;
class Collider;
class Context;
class Object;
class Rigidbody;
struct BodySlot;
struct ColliderSlot;
struct PairState;

class PhysicsWorld : public System {
 public:
  explicit PhysicsWorld(Context& context);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The client's physics world, installed on first use.
  static PhysicsWorld& Of(Context& context);
  static PhysicsWorld& Current();

  Context& context() const { return context_; }
  Vec3 gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  // What UseGlobal means for queries.
  bool queriesHitTriggers = true;

  // The collision matrix: layers that ignore each other neither collide nor trigger.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // The layers that `layer` collides with.
  LayerMask CollisionMask(int layer) const;

  // ---- queries; every one takes a layer mask and a trigger policy ----
  // The first hit along the ray within `maxDistance` (kInfinity: unlimited). A collider that
  // contains the ray's origin is not hit.
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                    LayerMask mask = Layers::DefaultRayLayers(),
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Every collider the ray hits, nearest first (one hit per collider).
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                     LayerMask mask = Layers::DefaultRayLayers(),
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // The first hit on the segment from `start` to `end`.
  std::optional<RaycastHit> Linecast(Vec3 start, Vec3 end,
                                     LayerMask mask = Layers::DefaultRayLayers(),
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Whether a sphere touches any collider.
  bool CheckSphere(Vec3 center, float radius, LayerMask mask = Layers::DefaultRayLayers(),
                   QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // The colliders a sphere or a (rotated) box touches, in creation order.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = LayerMask::All(),
                                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation = kIdentity,
                                    LayerMask mask = LayerMask::All(),
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // The first collider a sphere moving along the ray meets; colliders it starts in are skipped.
  std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance = kInfinity,
                                       LayerMask mask = Layers::DefaultRayLayers(),
                                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // The point of a collider nearest to `point`; `point` itself inside it or when the collider is
  // not in the world.
  Vec3 ClosestPoint(const Collider& collider, Vec3 point) const;

  // Pushes every moved transform to the physics world now (a step does this by itself).
  void SyncTransforms();

  void PhysicsStep(float dt) override;
  void AfterPhysicsStep() override;

  // Called by the components of this library.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(CharacterMover& mover);
  void Unregister(CharacterMover& mover);
  // Rebuilds a collider whose geometry was replaced.
  void Refresh(Collider& collider);
  // Pushes an object's new pose to its collider and body now (movers use it after moving).
  void SyncMoved(Object& object);

  // The Bullet side, for this library's own sources only (see BulletInternal.h).
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  ColliderSlot* CreateSlot(Collider& collider);
  void DestroySlot(ColliderSlot& slot);
  void Recreate(Collider& collider);
  void RebuildBody(BodySlot& body);
  void ApplyBodySettings(BodySlot& body);
  void PlaceProxy(ColliderSlot& slot);
  void SyncBody(BodySlot& body, bool teleport);
  void SyncCollider(ColliderSlot& slot);
  void MoveKinematicTargets();
  void RunMovers(float dt);
  void WriteBack();
  // Trigger and contact pairs (ContactEvents.cpp).
  void CollectTriggerPairs(std::map<std::pair<uint64_t, uint64_t>, PairState>& out) const;
  void CollectContactPairs(std::map<std::pair<uint64_t, uint64_t>, PairState>& out) const;
  void EndPairs(Collider& collider);

  Context& context_;
  Vec3 gravity_{0, -9.81f, 0};
  std::array<uint32_t, 32> matrix_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
