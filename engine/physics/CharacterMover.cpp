#include "engine/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
constexpr float kMinMove = 1e-5f;
// Surfaces met almost edge-on do not stop a move along them.
constexpr float kGrazing = -0.01f;

struct SweepResult {
  bool hit = false;
  float fraction = 1;
  Vec3 normal{0, 1, 0};
  Vec3 point{0};
  Collider* collider = nullptr;
};

// A ray that sees what the character's sweeps see.
struct FilteredRay : btCollisionWorld::ClosestRayResultCallback {
  FilteredRay(const QueryFilter& f, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  QueryFilter filter;
};

// The capsule's sweep: leaves out the character's own colliders, triggers, layers it does not
// collide with, and surfaces it is moving away from (so that it can leave what it touches).
struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback {
  CapsuleSweep(const QueryFilter& f, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), filter(f), direction((to - from).normalized()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const btVector3 normal =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (normal.dot(direction) > kGrazing) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }

  QueryFilter filter;
  btVector3 direction;
};

// How far, and which way, the capsule must go to stop overlapping what it is in.
struct Penetrations : btCollisionWorld::ContactResultCallback {
  Penetrations(const QueryFilter& f, const btCollisionObject& self) : filter(f), self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = point.getDistance();
    if (depth >= 0) return 0;
    // Bullet's normal points from the second object towards the first.
    const btVector3 out =
        a->getCollisionObject() == &self ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    push += ToVec(out) * -depth;
    ++count;
    return 0;
  }

  QueryFilter filter;
  const btCollisionObject& self;
  Vec3 push{0};
  int count = 0;
};

}  // namespace

// The capsule as it is this step: where it is and what it may touch.
struct CharacterMover::Motion {
  PhysicsWorld& world;
  btCapsuleShape shape;
  QueryFilter filter;
  Vec3 position;  // the capsule's centre
  float halfHeight;
  float stepUp = 0;
  float feetStart = 0;  // the feet's height before this step's moves
  Vec3 heading{0};      // the horizontal direction of this step's move

  // The normal of the surface straight below `from`, within `length`, if any.
  std::optional<Vec3> SurfaceBelow(Vec3 from, float length) const {
    FilteredRay ray(filter, ToBt(from), ToBt(from - kUp * length));
    world.impl().world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    if (!ray.hasHit()) return std::nullopt;
    return glm::normalize(ToVec(ray.m_hitNormalWorld));
  }

  SweepResult Sweep(Vec3 from, Vec3 to) const {
    SweepResult result;
    if (glm::length(to - from) < kMinMove) return result;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(ToBt(from));
    b.setOrigin(ToBt(to));
    CapsuleSweep sweep(filter, a.getOrigin(), b.getOrigin());
    world.impl().world.convexSweepTest(&shape, a, b, sweep);
    if (!sweep.hasHit()) return result;
    result.hit = true;
    result.fraction = sweep.m_closestHitFraction;
    result.normal = glm::normalize(ToVec(sweep.m_hitNormalWorld));
    result.point = ToVec(sweep.m_hitPointWorld);
    result.collider = ColliderOf(sweep.m_hitCollisionObject);
    return result;
  }

  // Moves as far as it can along `move`, stopping `skin` short of what it hits.
  SweepResult Advance(Vec3 move, float skin) {
    const float length = glm::length(move);
    if (length < kMinMove) return {};
    const SweepResult hit = Sweep(position, position + move);
    if (!hit.hit) {
      position += move;
      return hit;
    }
    position += move / length * std::max(hit.fraction * length - skin, 0.0f);
    return hit;
  }
};

CapsuleCollider* CharacterMover::capsule() const {
  return GetComponent<CapsuleCollider>();
}

Object* CharacterMover::groundObject() const {
  Collider* g = ground_.get();
  return g ? &g->object() : nullptr;
}

void CharacterMover::Move(Vec3 displacement) {
  if (std::isfinite(displacement.x) && std::isfinite(displacement.y) &&
      std::isfinite(displacement.z)) {
    pending_ += displacement;
  }
}

void CharacterMover::Jump() {
  jumpPressed_ = true;
}

void CharacterMover::RotateTowards(Vec3 direction, float degreesPerSecond) {
  const Vec3 flat(direction.x, 0, direction.z);
  if (glm::length(flat) < 1e-6f) return;
  const float target = Atan2Deg(flat.x, flat.z);
  const float current = transform().eulerAngles().y;
  const float yaw = MoveTowardsAngle(current, target, degreesPerSecond * clock().deltaTime());
  transform().SetRotation(AngleAxis(yaw, kUp));
}

void CharacterMover::OnActivate() {
  if (!capsule()) {
    log::Error("CharacterMover on '{}' needs a CapsuleCollider on the same object",
               object().name());
  }
  PhysicsWorld::Of(context()).Register(*this);
}

void CharacterMover::OnDeactivate() {
  if (PhysicsWorld* world = context().Find<PhysicsWorld>()) world->Unregister(*this);
}

void CharacterMover::OnDestroy() {
  OnDeactivate();
}

bool CharacterMover::Suspended() const {
  const Rigidbody* rb = GetComponent<Rigidbody>();
  return rb && rb->isActiveAndEnabled() && rb->isKinematic;
}

void CharacterMover::Step(float dt) {
  CapsuleCollider* c = capsule();
  if (!c || dt <= 0) return;
  PhysicsWorld& world = PhysicsWorld::Of(context());
  if (!capsuleReady_) {
    standingHeight_ = c->height;
    standingCenter_ = c->center;
    capsuleReady_ = true;
  }

  const Transform& t = transform();
  const Vec3 scale = glm::abs(t.lossyScale());
  const float radius = std::max(c->radius * std::max(scale.x, scale.z), 1e-3f);
  auto centre = [&] { return ToVec(ColliderPose(*c).getOrigin()); };
  auto motion = [&] {
    const float height = std::max(c->height * scale.y, 2 * radius);
    QueryFilter filter;
    filter.mask = world.CollisionMask(object().layer());
    filter.hitTriggers = false;
    filter.ignoreObject = &object();
    return Motion{world, btCapsuleShape(radius, height - 2 * radius), filter, centre(),
                  0.5f * height};
  };

  if (Suspended()) {
    pending_ = Vec3(0);
    jumpPressed_ = false;
    verticalSpeed_ = 0;
    velocity_ = Vec3(0);
    Motion still = motion();
    Probe(still);
    RememberGround();
    return;
  }
  UpdateCrouch(motion());
  Motion m = motion();
  RideGround(m);
  const Vec3 start = m.position;
  m.feetStart = m.position.y - m.halfHeight;

  // Out of anything that moved into the capsule (a platform, a closing door).
  btCollisionObject probe;
  probe.setCollisionShape(&m.shape);
  for (int i = 0; i < kRecoverIterations; ++i) {
    probe.setWorldTransform(ToBt(m.position, kIdentity));
    Penetrations found(m.filter, probe);
    world.impl().world.contactTest(&probe, found);
    if (found.count == 0 || glm::length(found.push) < kMinMove) break;
    m.position += found.push;
  }

  const float vBefore = verticalSpeed_;
  UpdateVerticalSpeed(dt);
  const float vStart = jumping_ && jumpTime_ == 0 ? launchSpeed_ : vBefore;
  const float dy = pending_.y + 0.5f * (vStart + verticalSpeed_) * dt;
  const Vec3 horizontal(pending_.x, 0, pending_.z);
  pending_ = Vec3(0);

  MoveHorizontally(m, horizontal);
  MoveVertically(m, dy);

  const Vec3 moved = m.position - centre();
  if (glm::length(moved) > 0) {
    transform().SetPosition(t.position() + moved);
    world.SyncMoved(object());
  }
  velocity_ = (m.position - start) / dt;
  RememberGround();
}

void CharacterMover::UpdateCrouch(const Motion& m) {
  CapsuleCollider& c = *capsule();
  if (crouch == crouched_) return;
  const float drop = standingHeight_ - crouchHeight;
  if (!crouch) {
    // Standing up needs room above the crouched capsule.
    const float rise = drop * std::abs(transform().lossyScale().y);
    if (m.Sweep(m.position, m.position + kUp * rise).hit) return;
  }
  crouched_ = crouch;
  c.height = crouched_ ? crouchHeight : standingHeight_;
  c.center = crouched_ ? standingCenter_ - Vec3(0, 0.5f * drop, 0) : standingCenter_;
  m.world.Refresh(c);
}

void CharacterMover::RideGround(Motion& m) {
  Collider* g = ground_.get();
  if (!g || !grounded_ || !g->registered()) return;
  // A character parented to what it stands on is carried by the hierarchy already.
  const Rigidbody* rb = g->attachedRigidbody();
  if (transform().IsChildOf(g->transform()) || (rb && transform().IsChildOf(rb->transform()))) {
    return;
  }
  const Transform& ground = g->transform();
  Transform& self = transform();
  // Only the ground's own motion carries: a teleport of the character since the last step stays.
  const Vec3 carry = ground.TransformPoint(groundLocalPoint_) - groundWorldPoint_;
  const Vec3 turned = ground.rotation() * glm::inverse(groundRotation_) * kForward;
  const float yaw = Atan2Deg(turned.x, turned.z);
  if (glm::length(carry) < kMinMove && std::abs(yaw) < 1e-4f) return;
  self.SetPositionAndRotation(self.position() + carry, AngleAxis(yaw, kUp) * self.rotation());
  m.position = ToVec(ColliderPose(*capsule()).getOrigin());
}

void CharacterMover::UpdateVerticalSpeed(float dt) {
  const float g = std::max(-PhysicsWorld::Of(context()).gravity().y, 0.0f);
  const bool held = jump || jumpPressed_;
  jumpPressed_ = false;
  if (!held) jumpLatched_ = false;
  if (!useGravity) {
    verticalSpeed_ = 0;
    jumping_ = false;
    return;
  }
  if (held && grounded_ && !jumpLatched_) {
    verticalSpeed_ = std::min(std::sqrt(2 * g * std::max(jumpBaseHeight, 0.0f)), maxRiseSpeed);
    launchSpeed_ = verticalSpeed_;
    jumping_ = true;
    jumpLatched_ = true;
    jumpTime_ = 0;
    grounded_ = false;
  } else if (jumping_) {
    jumpTime_ += dt;
    if (held && jumpTime_ <= extraJumpTime && verticalSpeed_ > 0) {
      verticalSpeed_ += extraJumpPower * dt;
    }
  }
  if (!grounded_) verticalSpeed_ -= g * dt;
  verticalSpeed_ = std::clamp(verticalSpeed_, -maxFallSpeed, maxRiseSpeed);
}

bool CharacterMover::Walkable(Vec3 normal) const {
  return normal.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

void CharacterMover::Slide(Motion& m, Vec3 move) {
  for (int i = 0; i < kSlideIterations && glm::length(move) >= kMinMove; ++i) {
    const SweepResult hit = m.Advance(move, skinWidth);
    if (!hit.hit) return;
    Vec3 n = hit.normal;
    // Too steep to walk: a wall, which only turns the move sideways.
    if (!Walkable(n)) {
      n.y = 0;
      if (glm::length(n) < 1e-4f) return;
      n = glm::normalize(n);
    }
    const Vec3 rest = move * (1 - hit.fraction);
    move = rest - glm::dot(rest, n) * n;
  }
}

void CharacterMover::MoveHorizontally(Motion& m, Vec3 horizontal) {
  if (glm::length(horizontal) < kMinMove) return;
  m.heading = glm::normalize(horizontal);
  if (grounded_ && stepOffset > 0) {
    const Vec3 before = m.position;
    m.Advance(kUp * stepOffset, skinWidth);
    m.stepUp = m.position.y - before.y;
  }
  Slide(m, horizontal);
}

void CharacterMover::Land(Collider* collider, Vec3 normal) {
  grounded_ = true;
  ground_ = collider;
  groundNormal_ = normal;
  jumping_ = false;
  if (verticalSpeed_ < 0) verticalSpeed_ = 0;
}

void CharacterMover::MoveVertically(Motion& m, float dy) {
  const bool wasGrounded = grounded_;
  grounded_ = false;
  ground_.reset();
  groundNormal_ = kUp;
  const float down = m.stepUp - dy;  // the net way down this step
  if (down < 0) {
    if (m.Advance(kUp * -down, skinWidth).hit && verticalSpeed_ > 0) verticalSpeed_ = 0;
    return;
  }
  // Walking down steps and slopes keeps the feet on the ground.
  const float snap = wasGrounded && !jumping_ ? stepOffset + skinWidth : 0;
  const float reach = down + snap + skinWidth;
  const SweepResult hit = m.Sweep(m.position, m.position - kUp * reach);
  if (!hit.hit) {
    m.position.y -= down;
    return;
  }
  const float travel = hit.fraction * reach;
  if (!Walkable(hit.normal) && !OnStepEdge(m, hit.point)) {
    // Too steep to stand on: fall along it, and never snap onto it.
    const float fall = std::min(travel - skinWidth, down);
    m.position.y -= std::max(fall, 0.0f);
    Vec3 rest(0, -(down - std::max(fall, 0.0f)), 0);
    rest -= glm::dot(rest, hit.normal) * hit.normal;
    Slide(m, rest);
    return;
  }
  m.position.y -= std::max(travel - skinWidth, 0.0f);
  Land(hit.collider, hit.normal);
}

bool CharacterMover::OnStepEdge(const Motion& m, Vec3 contact) const {
  // The capsule's round bottom meets the edge of a step at a steep angle; the step's top,
  // just beyond the edge, is what it stands on.
  if (contact.y - m.feetStart > stepOffset + skinWidth) return false;
  Vec3 inward = m.heading;
  if (glm::length(inward) < kMinMove) {
    inward = Vec3(m.position.x - contact.x, 0, m.position.z - contact.z);
    if (glm::length(inward) < kMinMove) return false;
    inward = glm::normalize(inward);
  }
  const auto below = m.SurfaceBelow(contact + inward * 0.02f + kUp * 0.05f, 0.1f);
  return below && Walkable(*below);
}

void CharacterMover::Probe(Motion& m) {
  grounded_ = false;
  ground_.reset();
  const float reach = 2 * skinWidth + 0.05f;
  const SweepResult hit = m.Sweep(m.position, m.position - kUp * reach);
  if (hit.hit && Walkable(hit.normal)) Land(hit.collider, hit.normal);
}

void CharacterMover::RememberGround() {
  const Collider* g = ground_.get();
  if (!g) return;
  // The object's own point, not the capsule's centre: crouching moves the centre, not the feet.
  groundWorldPoint_ = transform().position();
  groundLocalPoint_ = g->transform().InverseTransformPoint(groundWorldPoint_);
  groundRotation_ = g->transform().rotation();
}

}  // namespace engine
