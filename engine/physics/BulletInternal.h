#pragma once
// The Bullet side of the physics world. Included only by this library's own sources: game code
// sees none of these types.
//
// Every registered collider has one Bullet collision object of its own (its proxy), used by
// queries and trigger tests. A collider without a rigid body is also static geometry for the
// dynamics. The colliders of a rigid body are children of the body's compound shape, and the
// body itself is seen only by the dynamics, never by queries.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Vec3 p, const Quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}

// What a Bullet collision object stands for, kept in its user index; its user pointer is the
// matching slot.
enum class ProxyKind : int { StaticCollider = 1, BodyCollider = 2, Trigger = 3, Body = 4 };

struct BodySlot;

// A concave mesh shape built once per mesh and shared by the colliders that use it.
struct MeshShape {
  std::shared_ptr<const MeshData> data;
  std::unique_ptr<btTriangleIndexVertexArray> arrays;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderSlot {
  Collider* collider = nullptr;
  size_t index = 0;  // in Impl::colliders
  ShapeDesc desc;
  Vec3 scale{1};
  std::shared_ptr<MeshShape> mesh;
  std::unique_ptr<btCollisionShape> owned;  // primitives, hulls and scaled mesh wrappers
  btCollisionShape* shape = nullptr;        // what the proxy and the body's compound use
  std::unique_ptr<btCollisionObject> proxy;
  ProxyKind kind = ProxyKind::StaticCollider;
  BodySlot* body = nullptr;
  int child = -1;  // index in the body's compound
  uint64_t version = 0;
  int layer = 0;
};

struct BodySlot {
  Rigidbody* rigidbody = nullptr;
  size_t index = 0;  // in Impl::bodies
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderSlot*> colliders;  // in compound order; triggers are not children
  std::vector<ColliderSlot*> triggers;   // trigger colliders that follow the body
  uint64_t version = 0;
  bool kinematic = false;
  float mass = 0;
  std::optional<Vec3> targetPosition;
  std::optional<Quat> targetRotation;
};

// Leaves out the pairs the dynamics should never see (proxies of moving colliders, triggers).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Applies the layer collision matrix to every pair, each step, so layer changes take effect.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  LayerDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
      : btCollisionDispatcher(config), world_(world) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  const PhysicsWorld& world_;
};

// A trigger or contact pair, keyed by the creation order of its two colliders.
using PairKey = std::pair<uint64_t, uint64_t>;
struct PairState {
  Ref<Collider> a, b;  // a was created first
  bool trigger = false;
  std::vector<ContactPoint> pointsOnA;  // normals towards a
  Vec3 normalOnA{0};
  Vec3 velocityOfA{0};  // a's velocity minus b's
};

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsWorld& owner);
  ~Impl();

  btDefaultCollisionConfiguration config;
  LayerDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  PairFilter filter;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::vector<Ref<CharacterMover>> movers;
  std::unordered_map<const MeshData*, std::weak_ptr<MeshShape>> meshCache;
  std::map<PairKey, PairState> pairs;
};

// Shapes (BulletShapes.cpp).
// Builds the slot's shape from its desc and scale; false when the description cannot make one.
bool BuildShape(PhysicsWorld::Impl& impl, ColliderSlot& slot, bool dynamicBody);

// Poses and lookups (PhysicsWorld.cpp).
// The world pose of a collider: its object's position and rotation, moved by its centre.
btTransform ColliderPose(const Collider& collider);
btTransform ObjectPose(const Object& object);
// The collider a collision object stands for; for a body, its child `childIndex`.
Collider* ColliderOf(const btCollisionObject* object, int childIndex = 0);
ProxyKind KindOf(const btCollisionObject* object);
int LayerOf(const btCollisionObject* object);
bool IsTrigger(const btCollisionObject* object);

// What queries accept: proxies of enabled colliders on the mask's layers, triggers by policy.
struct QueryFilter {
  LayerMask mask = LayerMask::All();
  bool hitTriggers = true;
  const Object* ignoreObject = nullptr;  // its colliders are never hit
  bool Accept(const btCollisionObject* object) const;
};

}  // namespace engine
