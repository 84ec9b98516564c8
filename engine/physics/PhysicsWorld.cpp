/*
 * Mirrors colliders and rigid bodies into a Bullet world and keeps both sides in step. A collider
 * gets a slot with a proxy of its own, used for queries and trigger tests; a solid one under a
 * body is also a child of that body's compound, which does the actual colliding. PhysicsStep
 * pushes changed settings and poses to Bullet, moves kinematic targets and movers, simulates, and
 * writes the resulting poses back. Version numbers taken from the transforms tell outside moves
 * from the ones made here. Components point at their slots, so creating and destroying slots must
 * keep both pointers in agreement.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Bullet's damping is the fraction of speed lost per second; drag is a rate.
float DampingOf(float drag) {
  // Exponential decay over one second: drag 0 gives 0, drag 1 gives 1 - e^-1 = 0.63, and large
  // values approach 1. Negative drag counts as none.
  return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f);
}

// Three consecutive bits, starting at `firstBit`, freeze x, y and z. With just the second one set
// the result is (1, 0, 1), which multiplies motion along y away.
btVector3 Factors(int constraints, int firstBit) {
  return {constraints & (firstBit << 0) ? 0.0f : 1.0f, constraints & (firstBit << 1) ? 0.0f : 1.0f,
          constraints & (firstBit << 2) ? 0.0f : 1.0f};
}

template <class Slot>
void SwapRemove(std::vector<std::unique_ptr<Slot>>& list, Slot& slot) {
  // Removal without shifting the list: taking index 1 out of 4 moves the last slot to 1 and
  // updates its index. The index is written before pop_back, so removing the last slot itself
  // works too. `slot` is freed here, and list order is not kept.
  const size_t at = slot.index;
  std::swap(list[at], list.back());
  list[at]->index = at;
  list.pop_back();
}

}  // namespace

// ---- Bullet glue ----

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const ProxyKind ka = KindOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const ProxyKind kb = KindOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  // One side must be a body and both must be solid. Triggers and the separate proxies of a body's
  // colliders never reach the solver; contact tests and queries find them without this filter.
  if (ka != ProxyKind::Body && kb != ProxyKind::Body) return false;
  auto solid = [](ProxyKind k) { return k == ProxyKind::Body || k == ProxyKind::StaticCollider; };
  return solid(ka) && solid(kb);
}

bool LayerDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // Asked again at each step for pairs already in the cache, so a change to the layer matrix takes
  // effect without adding anything anew.
  if (world_.GetIgnoreLayerCollision(LayerOf(a), LayerOf(b))) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

PhysicsWorld::Impl::Impl(const PhysicsWorld& owner)
    : dispatcher(&config, owner), world(&dispatcher, &broadphase, &solver, &config) {
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static geometry never moves by itself: its bounds are updated when it is moved.
  world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // The world holds plain pointers to objects that the slots own, so they are taken out while both
  // still exist.
  for (auto& b : bodies) world.removeRigidBody(b->body.get());
  for (auto& c : colliders) {
    if (c->proxy) world.removeCollisionObject(c->proxy.get());
  }
}

btTransform ObjectPose(const Object& object) {
  const Transform& t = object.transform();
  return ToBt(t.position(), t.rotation());
}

btTransform ColliderPose(const Collider& collider) {
  const Transform& t = collider.transform();
  const Quat rotation = t.rotation();
  // The centre offset is scaled first and then rotated. At position (5, 0, 0), centre (1, 0, 0)
  // with x scale 2 and a quarter turn about y ends up at (5, 0, -2).
  return ToBt(t.position() + rotation * (collider.center * t.lossyScale()), rotation);
}

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  // The user pointer is a BodySlot for bodies and a ColliderSlot for the other kinds, so the kind
  // must be checked before any cast.
  if (KindOf(object) != ProxyKind::Body) {
    return static_cast<ColliderSlot*>(object->getUserPointer())->collider;
  }
  const auto* body = static_cast<BodySlot*>(object->getUserPointer());
  if (body->colliders.empty()) return nullptr;
  // Child indices match the order of `colliders`, as RebuildBody sets it; an index outside that
  // range falls back to the first collider.
  if (childIndex < 0 || childIndex >= static_cast<int>(body->colliders.size())) childIndex = 0;
  return body->colliders[childIndex]->collider;
}

ProxyKind KindOf(const btCollisionObject* object) {
  return static_cast<ProxyKind>(object->getUserIndex());
}

int LayerOf(const btCollisionObject* object) {
  if (KindOf(object) == ProxyKind::Body) {
    return static_cast<BodySlot*>(object->getUserPointer())->rigidbody->object().layer();
  }
  return static_cast<ColliderSlot*>(object->getUserPointer())->collider->object().layer();
}

bool IsTrigger(const btCollisionObject* object) {
  return KindOf(object) == ProxyKind::Trigger;
}

bool QueryFilter::Accept(const btCollisionObject* object) const {
  const ProxyKind kind = KindOf(object);
  // A body's colliders answer queries through their own proxies; accepting the body as well would
  // report them twice.
  if (kind == ProxyKind::Body) return false;
  if (kind == ProxyKind::Trigger && !hitTriggers) return false;
  const auto* slot = static_cast<const ColliderSlot*>(object->getUserPointer());
  const Object& owner = slot->collider->object();
  if (!mask.Contains(owner.layer())) return false;
  if (!ignoreObject) return true;
  if (&owner == ignoreObject) return false;
  // An ignored object also covers colliders on other objects that belong to its rigid body.
  return !(slot->body && &slot->body->rigidbody->object() == ignoreObject);
}

// ---- the service ----

PhysicsWorld::PhysicsWorld(Context& context)
    : context_(context), impl_(std::make_unique<Impl>(*this)) {
  // All bits set: each layer starts out colliding with each other one.
  matrix_.fill(0xFFFFFFFFu);
  impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Components can outlive this service. With a null slot their later Unregister calls return at
  // once and do not touch freed memory.
  for (auto& c : impl_->colliders) c->collider->slot_ = nullptr;
  for (auto& b : impl_->bodies) b->rigidbody->slot_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Of(Context& context) {
  if (PhysicsWorld* found = context.Find<PhysicsWorld>()) return *found;
  return context.Install<PhysicsWorld>(context);
}

PhysicsWorld& PhysicsWorld::Current() {
  return Of(Context::Current());
}

void PhysicsWorld::SetGravity(Vec3 g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
    log::Error("IgnoreLayerCollision: layers {} and {} must lie in 0..31", a, b);
    return;
  }
  if (ignore) {
    // Both rows are changed to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 in row 3
    // and bit 3 in row 5.
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  } else {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
  return (matrix_[a] & (1u << b)) == 0;
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
  if (layer < 0 || layer >= Layers::kCount) return LayerMask::None();
  return {matrix_[layer]};
}

// ---- registration ----

ColliderSlot* PhysicsWorld::CreateSlot(Collider& collider) {
  Impl& m = *impl_;
  auto owned = std::make_unique<ColliderSlot>();
  ColliderSlot& slot = *owned;
  slot.collider = &collider;
  slot.desc = collider.Shape();
  // Scale, shape description and version are snapshots that SyncTransforms compares with the live
  // collider to decide between a rebuild and a move.
  slot.scale = collider.transform().lossyScale();
  slot.version = collider.transform().worldVersion();
  Rigidbody* rb = collider.attachedRigidbody();
  BodySlot* body = rb ? rb->slot_ : nullptr;
  slot.index = m.colliders.size();
  m.colliders.push_back(std::move(owned));
  collider.slot_ = &slot;
  // Without a shape the slot stays registered but has no proxy and no body, so a later change of
  // the collider's description still leads to a fresh attempt.
  if (!BuildShape(m, slot, body && !rb->kinematicNow())) return &slot;

  slot.kind = slot.desc.trigger ? ProxyKind::Trigger
              : body            ? ProxyKind::BodyCollider
                                : ProxyKind::StaticCollider;
  slot.proxy = std::make_unique<btCollisionObject>();
  btCollisionObject& proxy = *slot.proxy;
  proxy.setCollisionShape(slot.shape);
  proxy.setWorldTransform(ColliderPose(collider));
  proxy.setUserPointer(&slot);
  proxy.setUserIndex(static_cast<int>(slot.kind));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (slot.kind != ProxyKind::StaticCollider) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  proxy.setCollisionFlags(flags);
  // The world refreshes the bounds of active objects only, so a sleeping proxy costs nothing per
  // step and relies on PlaceProxy to update it.
  proxy.setActivationState(ISLAND_SLEEPING);
  m.world.addCollisionObject(&proxy);
  if (body) {
    slot.body = body;
    // Triggers follow the body but stay out of its compound, so they add neither contacts nor
    // inertia.
    if (slot.kind == ProxyKind::Trigger) {
      body->triggers.push_back(&slot);
    } else {
      body->colliders.push_back(&slot);
      RebuildBody(*body);
    }
  }
  return &slot;
}

void PhysicsWorld::DestroySlot(ColliderSlot& slot) {
  Impl& m = *impl_;
  if (BodySlot* body = slot.body) {
    std::erase(body->triggers, &slot);
    // The body gets a new compound without this shape before the slot is freed; the old one still
    // points at the shape.
    if (std::erase(body->colliders, &slot) > 0) RebuildBody(*body);
  }
  if (slot.proxy) m.world.removeCollisionObject(slot.proxy.get());
  slot.collider->slot_ = nullptr;
  // Read before the slot and its description are freed; afterwards the pointer serves purely as a
  // cache key.
  const MeshData* mesh = slot.desc.mesh.get();
  SwapRemove(m.colliders, slot);  // frees the slot
  if (auto it = m.meshCache.find(mesh); it != m.meshCache.end() && it->second.expired()) {
    m.meshCache.erase(it);
  }
}

// Pairs are left alone here, unlike in Unregister, so a collider rebuilt while still touching gets
// a stay next and not an exit and a new enter. The rebuilt slot moves to the end of the list.
void PhysicsWorld::Recreate(Collider& collider) {
  if (!collider.slot_) return;
  DestroySlot(*collider.slot_);
  CreateSlot(collider);
}

void PhysicsWorld::Register(Collider& collider) {
  if (collider.slot_ || collider.object().isTemplate()) return;
  CreateSlot(collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
  if (!collider.slot_) return;
  DestroySlot(*collider.slot_);
  EndPairs(collider);
}

void PhysicsWorld::Refresh(Collider& collider) {
  Recreate(collider);
}

void PhysicsWorld::Register(Rigidbody& rb) {
  if (rb.slot_ || rb.object().isTemplate()) return;
  Impl& m = *impl_;
  auto owned = std::make_unique<BodySlot>();
  BodySlot& slot = *owned;
  slot.rigidbody = &rb;
  slot.index = m.bodies.size();
  slot.version = rb.transform().worldVersion();
  slot.compound = std::make_unique<btCompoundShape>();
  slot.motion = std::make_unique<btDefaultMotionState>(ObjectPose(rb.object()));
  // The mass of 1 is a placeholder; RebuildBody sets the real mass and inertia.
  btRigidBody::btRigidBodyConstructionInfo info(1, slot.motion.get(), slot.compound.get());
  slot.body = std::make_unique<btRigidBody>(info);
  slot.body->setUserPointer(&slot);
  slot.body->setUserIndex(static_cast<int>(ProxyKind::Body));
  // Adding a body to the world would otherwise overwrite its gravity, which ApplyBodySettings sets
  // for each body.
  slot.body->setFlags(slot.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  slot.kinematic = rb.kinematicNow();
  m.bodies.push_back(std::move(owned));
  rb.slot_ = &slot;
  RebuildBody(slot);
  // Has to follow RebuildBody, which zeroes both velocities of a kinematic body.
  slot.body->setLinearVelocity(ToBt(rb.velocity_));
  slot.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  // Colliders below that were static until now move with this body from here on.
  for (Collider* c : rb.object().GetComponentsInChildren<Collider>()) {
    if (c->slot_ && !c->slot_->body && c->attachedRigidbody() == &rb) Recreate(*c);
  }
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
  if (!rb.slot_) return;
  Impl& m = *impl_;
  BodySlot& slot = *rb.slot_;
  // Saved on the component, from where the next Register restores them.
  rb.velocity_ = ToVec(slot.body->getLinearVelocity());
  rb.angularVelocity_ = ToVec(slot.body->getAngularVelocity());
  std::vector<Ref<Collider>> orphans;
  for (ColliderSlot* c : slot.colliders) orphans.emplace_back(c->collider);
  for (ColliderSlot* c : slot.triggers) orphans.emplace_back(c->collider);
  // Cutting the links first keeps DestroySlot from rebuilding a body that is already gone. With
  // rb.slot_ null as well, the recreated solid colliders become static ones.
  for (ColliderSlot* c : slot.colliders) c->body = nullptr;
  for (ColliderSlot* c : slot.triggers) c->body = nullptr;
  slot.colliders.clear();
  m.world.removeRigidBody(slot.body.get());
  rb.slot_ = nullptr;
  SwapRemove(m.bodies, slot);
  for (const auto& c : orphans) {
    if (c) Recreate(*c);
  }
}

void PhysicsWorld::Register(CharacterMover& mover) {
  auto& movers = impl_->movers;
  if (std::find(movers.begin(), movers.end(), Ref<CharacterMover>(&mover)) == movers.end()) {
    movers.emplace_back(&mover);
  }
}

void PhysicsWorld::Unregister(CharacterMover& mover) {
  std::erase_if(impl_->movers, [&](const Ref<CharacterMover>& m) { return !m || m == &mover; });
}

// Builds the compound anew from the body's colliders, placed relative to the body's pose. Taking
// the body out of the world drops cached contacts that belong to the old shape. It goes back in at
// the end, once shape, mass and flags agree.
void PhysicsWorld::RebuildBody(BodySlot& slot) {
  Impl& m = *impl_;
  btRigidBody& body = *slot.body;
  if (body.isInWorld()) m.world.removeRigidBody(&body);
  const btTransform bodyPose = ObjectPose(slot.rigidbody->object());
  const btTransform toLocal = bodyPose.inverse();
  // Frees the previous compound while the body still points at it, so the body's shape must not be
  // used before setCollisionShape below.
  slot.compound = std::make_unique<btCompoundShape>();
  for (size_t i = 0; i < slot.colliders.size(); ++i) {
    ColliderSlot& c = *slot.colliders[i];
    c.child = static_cast<int>(i);
    slot.compound->addChildShape(toLocal * ColliderPose(*c.collider), c.shape);
  }
  body.setCollisionShape(slot.compound.get());
  slot.mass = -1;  // forces the mass properties to be set again
  ApplyBodySettings(slot);
  if (!body.isInWorld()) m.world.addRigidBody(&body);
}

void PhysicsWorld::ApplyBodySettings(BodySlot& slot) {
  Rigidbody& rb = *slot.rigidbody;
  btRigidBody& body = *slot.body;
  const bool kinematic = rb.kinematicNow();
  // Bullet takes mass 0 to mean immovable, so a dynamic body is kept at 1e-4 or more.
  const float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
  // This method runs for each body on each sync, so the costly part is limited to real changes.
  // The body is re-added because Bullet sorts bodies into simulated and static ones when they are
  // added.
  if (kinematic != slot.kinematic || mass != slot.mass) {
    const bool inWorld = body.isInWorld();
    if (inWorld) impl_->world.removeRigidBody(&body);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
      if (slot.colliders.empty()) {
        // With no collider there is no volume to derive inertia from. A tenth of the mass equals a
        // solid ball of radius 0.5: 0.4 * mass * 0.25, or 0.5 for mass 5.
        inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
      } else {
        slot.compound->calculateLocalInertia(mass, inertia);
      }
    }
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Forced because the plain setter refuses to leave DISABLE_DEACTIVATION, which a body turning
    // dynamic again must do.
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    if (kinematic) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (!kinematic && !slot.colliders.empty()) {
      // Fast small bodies sweep their motion so that they do not tunnel through thin floors.
      btVector3 lo, hi;
      slot.compound->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 extent = hi - lo;
      const float smallest = std::min({extent.x(), extent.y(), extent.z()});
      // For a smallest extent of 0.2, sweeping starts at 0.1 of motion per step, with a sphere of
      // radius 0.08 that fits inside the body.
      body.setCcdMotionThreshold(0.5f * smallest);
      body.setCcdSweptSphereRadius(0.4f * smallest);
    }
    slot.kinematic = kinematic;
    slot.mass = mass;
    if (inWorld) impl_->world.addRigidBody(&body);
  }
  body.setDamping(DampingOf(rb.drag), DampingOf(rb.angularDrag));
  // The body ignores the world's gravity, so this is how a SetGravity call reaches it, at the next
  // sync.
  body.setGravity(rb.useGravity && !kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
  // Frozen axes keep no speed along them, whatever was there before.
  const btVector3 linear = Factors(rb.constraints, kFreezePositionX);
  const btVector3 angular = Factors(rb.constraints, kFreezeRotationX);
  body.setLinearFactor(linear);
  body.setAngularFactor(angular);
  body.setLinearVelocity(body.getLinearVelocity() * linear);
  body.setAngularVelocity(body.getAngularVelocity() * angular);
}

// ---- keeping poses in step ----

void PhysicsWorld::PlaceProxy(ColliderSlot& slot) {
  // Recorded even without a proxy, so that a slot with no shape is not synced again until its
  // object moves.
  slot.version = slot.collider->transform().worldVersion();
  if (!slot.proxy) return;
  slot.proxy->setWorldTransform(ColliderPose(*slot.collider));
  impl_->world.updateSingleAabb(slot.proxy.get());
}

void PhysicsWorld::SyncBody(BodySlot& slot, bool teleport) {
  btRigidBody& body = *slot.body;
  const btTransform pose = ObjectPose(slot.rigidbody->object());
  slot.version = slot.rigidbody->transform().worldVersion();
  // Bullet reads a kinematic body's pose from its motion state during the step, so setting the
  // body's transform alone would be undone.
  slot.motion->setWorldTransform(pose);
  body.setWorldTransform(pose);
  // A teleport leaves no velocity behind; a kinematic move keeps the old pose as its start.
  if (teleport || !body.isKinematicObject()) body.setInterpolationWorldTransform(pose);
  body.activate(true);
  impl_->world.updateSingleAabb(&body);
}

void PhysicsWorld::SyncCollider(ColliderSlot& slot) {
  PlaceProxy(slot);
  BodySlot* body = slot.body;
  // A collider on the body's own object keeps its place relative to the body however it moves, so
  // just colliders on other objects need their child transform updated.
  if (!body || slot.child < 0 || &slot.collider->object() == &body->rigidbody->object()) return;
  const btTransform local =
      ObjectPose(body->rigidbody->object()).inverse() * ColliderPose(*slot.collider);
  body->compound->updateChildTransform(slot.child, local, true);
}

// Pushes outside changes into Bullet before a step. A moved body is teleported; a collider with a
// new scale or description is rebuilt, and one that merely moved is repositioned.
void PhysicsWorld::SyncTransforms() {
  Impl& m = *impl_;
  for (size_t i = 0; i < m.bodies.size(); ++i) {
    BodySlot& b = *m.bodies[i];
    ApplyBodySettings(b);
    if (b.rigidbody->transform().worldVersion() != b.version) SyncBody(b, true);
  }
  // Rebuilding reorders the collider list, so it waits until the loop over that list is done.
  std::vector<Ref<Collider>> changed;
  for (size_t i = 0; i < m.colliders.size(); ++i) {
    ColliderSlot& slot = *m.colliders[i];
    const Collider& c = *slot.collider;
    if (c.transform().lossyScale() != slot.scale || !(c.Shape() == slot.desc)) {
      changed.emplace_back(slot.collider);
    } else if (c.transform().worldVersion() != slot.version) {
      SyncCollider(slot);
    }
  }
  for (const auto& c : changed) {
    if (c) Recreate(*c);
  }
}

void PhysicsWorld::SyncMoved(Object& object) {
  // Not a teleport, so a kinematic body keeps its old pose as the start of the motion and gains a
  // velocity from it.
  if (auto* rb = object.GetComponent<Rigidbody>(); rb && rb->slot_) SyncBody(*rb->slot_, false);
  std::vector<Collider*> colliders;
  object.GetComponents(colliders);
  for (Collider* c : colliders) {
    if (c->slot_) SyncCollider(*c->slot_);
  }
}

void PhysicsWorld::MoveKinematicTargets() {
  for (size_t i = 0; i < impl_->bodies.size(); ++i) {
    BodySlot& b = *impl_->bodies[i];
    if (!b.targetPosition && !b.targetRotation) continue;
    Transform& t = b.rigidbody->transform();
    // A missing target keeps the current value, so a position can be set without touching the
    // rotation.
    t.SetPositionAndRotation(b.targetPosition.value_or(t.position()),
                             b.targetRotation.value_or(t.rotation()));
    b.targetPosition.reset();
    b.targetRotation.reset();
    // Targets move a kinematic body with a velocity that can push others; a dynamic body is
    // teleported.
    SyncBody(b, !b.kinematic);
    for (ColliderSlot* c : b.colliders) SyncCollider(*c);
    for (ColliderSlot* c : b.triggers) SyncCollider(*c);
  }
}

void PhysicsWorld::RunMovers(float dt) {
  // Copied because a mover's step may register or unregister movers. The handles turn null for
  // those destroyed on the way.
  const auto movers = impl_->movers;
  for (const auto& mover : movers) {
    if (mover && mover->isActiveAndEnabled()) mover->Step(dt);
  }
}

void PhysicsWorld::WriteBack() {
  for (size_t i = 0; i < impl_->bodies.size(); ++i) {
    BodySlot& b = *impl_->bodies[i];
    const btRigidBody& body = *b.body;
    // A kinematic body takes its pose from its transform, not the other way round, and a sleeping
    // body has not moved.
    if (b.kinematic || !body.isActive()) continue;
    const btTransform& pose = body.getWorldTransform();
    b.rigidbody->transform().SetPositionAndRotation(ToVec(pose.getOrigin()),
                                                    ToQuat(pose.getRotation()));
    // Marks the new pose as already known; without this the next SyncTransforms would take it for
    // an outside move and teleport the body.
    b.version = b.rigidbody->transform().worldVersion();
    for (ColliderSlot* c : b.colliders) PlaceProxy(*c);
    for (ColliderSlot* c : b.triggers) SyncCollider(*c);
  }
}

// The order matters: syncing first lets movers and the simulation see current poses, and targets
// are applied after it so that the sync does not turn them into teleports.
void PhysicsWorld::PhysicsStep(float dt) {
  SyncTransforms();
  MoveKinematicTargets();
  RunMovers(dt);
  // With zero substeps Bullet advances once by exactly dt, with no time carried over between
  // calls.
  impl_->world.stepSimulation(dt, 0, dt);
  WriteBack();
}

}  // namespace engine
