// Ray casts, sweeps, overlaps and closest points.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// A hit this close to the start means the query began inside or on the collider.
constexpr float kStartSlack = 1e-5f;

// A query segment in Bullet's types. Bullet reports hits as fractions of it, and `length` turns
// them into distances: fraction 0.25 of length 8 is 2 units.
struct Cast {
  btVector3 from, to;
  float length = 0;
};

// Clips an unlimited query to the world's bounds, so Bullet never sees an endless segment.
bool MakeCast(const btDiscreteDynamicsWorld& world, Vec3 origin, Vec3 direction, float maxDistance,
              Cast& cast) {
  const float dirLength = glm::length(direction);
  // Written as !(x > 0) so that NaN is refused along with zero and negative values; a zero
  // direction could not be normalized below.
  if (!(dirLength > 0) || !(maxDistance > 0) || !std::isfinite(dirLength)) return false;
  const Vec3 dir = direction / dirLength;
  float length = maxDistance;
  if (!std::isfinite(length)) {
    btVector3 lo, hi;
    world.getBroadphase()->getBroadphaseAabb(lo, hi);
    if (lo.x() > hi.x()) return false;
    const Vec3 center = ToVec((lo + hi) * 0.5f);
    // Distance to the centre of the bounds plus half their diagonal reaches past the far side in
    // any direction. For bounds from -10 to 10 on each axis and an origin 50 from the centre, that
    // is 50 + 17.3 + 1 = 68.3.
    length = glm::length(origin - center) + 0.5f * (hi - lo).length() + 1.0f;
  }
  cast = {ToBt(origin), ToBt(origin + dir * length), length};
  return true;
}

// An explicit Collide wins over the world's setting, which counts just for UseGlobal; any other
// value leaves triggers out.
QueryFilter FilterFor(LayerMask mask, QueryTriggers triggers, bool global) {
  QueryFilter filter;
  filter.mask = mask;
  filter.hitTriggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && global);
  return filter;
}

// The point is where the cast's own origin has got to at `fraction`. For a ray that is the hit
// itself; SphereCast replaces it.
RaycastHit MakeHit(Collider* collider, const Cast& cast, float fraction, const btVector3& normal) {
  RaycastHit hit;
  hit.collider = collider;
  hit.distance = fraction * cast.length;
  hit.point = ToVec(cast.from.lerp(cast.to, fraction));
  hit.normal = ToVec(normal.normalized());
  return hit;
}

// Keeps the nearest hit of each collider along a ray.
struct RayHits : btCollisionWorld::RayResultCallback {
  explicit RayHits(const QueryFilter& f, bool firstOnly) : filter(f), firstOnly(firstOnly) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Returning the fraction unchanged skips this hit without shortening the ray, so colliders
    // behind it are still found. On a ray of length 10, a fraction of 1e-7 is 1e-6 units and is
    // dropped.
    if (r.m_hitFraction * length < kStartSlack) return m_closestHitFraction;
    const btCollisionObject* object = r.m_collisionObject;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Collider* collider = ColliderOf(object);
    // A mesh can report several triangles along one ray, so a collider already listed has its
    // entry replaced by a nearer hit instead of gaining a second.
    auto same = std::find_if(hits.begin(), hits.end(),
                             [&](const Found& f) { return f.collider == collider; });
    if (same == hits.end()) {
      hits.push_back({collider, r.m_hitFraction, normal});
    } else if (r.m_hitFraction < same->fraction) {
      *same = {collider, r.m_hitFraction, normal};
    }
    m_collisionObject = object;
    // Lowering the fraction lets Bullet pass over anything farther away. When all hits are wanted
    // it stays as it was, or colliders behind the first one would be lost.
    if (firstOnly) m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
    return m_closestHitFraction;
  }

  struct Found {
    Collider* collider;
    float fraction;
    btVector3 normal;
  };
  QueryFilter filter;
  bool firstOnly;
  float length = 0;
  std::vector<Found> hits;
};

std::vector<RaycastHit> CastRay(const btDiscreteDynamicsWorld& world, const Cast& cast,
                                const QueryFilter& filter, bool firstOnly) {
  RayHits hits(filter, firstOnly);
  hits.length = cast.length;
  world.rayTest(cast.from, cast.to, hits);
  std::vector<RaycastHit> out;
  out.reserve(hits.hits.size());
  for (const auto& f : hits.hits) out.push_back(MakeHit(f.collider, cast, f.fraction, f.normal));
  // Equal distances are ordered by collider, so that ties do not depend on the order in which
  // Bullet visits its objects.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance != b.distance ? a.distance < b.distance
                                    : a.collider->order() < b.collider->order();
  });
  // Bullet may have met farther colliders before the nearest one, and those are still in the list;
  // after sorting, the first is the one to keep.
  if (firstOnly && out.size() > 1) out.resize(1);
  return out;
}

// Every collider a shape placed in the world touches.
struct Overlaps : btCollisionWorld::ContactResultCallback {
  Overlaps(const QueryFilter& f, const btCollisionObject& self) : filter(f), self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // Bullet can report points that are merely close; a positive distance is a gap, while exactly
    // 0 counts as touching.
    if (point.getDistance() > 0) return 0;
    const btCollisionObject* other =
        a->getCollisionObject() == &self ? b->getCollisionObject() : a->getCollisionObject();
    found.push_back(ColliderOf(other));
    return 0;
  }

  QueryFilter filter;
  const btCollisionObject& self;
  std::vector<Collider*> found;
};

std::vector<Collider*> Overlap(const btDiscreteDynamicsWorld& world, btCollisionShape& shape,
                               const btTransform& pose, const QueryFilter& filter) {
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  Overlaps overlaps(filter, probe);
  // Bullet declares contactTest non-const, although the probe is never added to the world.
  const_cast<btDiscreteDynamicsWorld&>(world).contactTest(&probe, overlaps);
  auto& found = overlaps.found;
  std::sort(found.begin(), found.end(),
            [](const Collider* a, const Collider* b) { return a->order() < b->order(); });
  // A collider is pushed once per contact point; sorting by order has put its repeats side by
  // side, which std::unique needs.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// The nearest hit of a sphere sweep, leaving out what the sphere starts in.
struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
  SweepHit(const QueryFilter& f, const Cast& cast)
      : ClosestConvexResultCallback(cast.from, cast.to), filter(f), length(cast.length) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    // Leaving the closest fraction alone lets the sweep go on past a collider that the sphere
    // already touches at its start.
    if (r.m_hitFraction * length < kStartSlack) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  QueryFilter filter;
  float length;
};

bool ValidRadius(float radius, const char* query) {
  // NaN fails the first comparison and infinity the second. Zero is accepted, and the callers
  // raise it to a tiny radius.
  if (radius >= 0 && std::isfinite(radius)) return true;
  log::Error("{}: the radius must be a finite number of at least 0, not {}", query, radius);
  return false;
}

// Treats the point as a sphere of radius 0 and asks GJK for the gap between it and the shape. The
// result lies on the dot, with a normal towards the shape, so moving along it by the distance
// lands on the surface: for a sphere of radius 1 at the origin and the point (3, 0, 0), 3 - 2 = 1
// gives (1, 0, 0). A point inside or on the shape comes back unchanged.
Vec3 ClosestOnConvex(const btConvexShape& shape, const btTransform& pose, Vec3 point) {
  btSphereShape dot(0);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&shape, &dot, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = pose;
  input.m_transformB.setIdentity();
  input.m_transformB.setOrigin(ToBt(point));
  btPointCollector result;
  gjk.getClosestPoints(input, result, nullptr);
  if (!result.m_hasResult || result.m_distance <= 0) return point;
  return ToVec(result.m_pointInWorld + result.m_normalOnBInWorld * result.m_distance);
}

// The nearest point among the triangles of a concave shape, in the shape's local space.
struct NearestTriangle : btTriangleCallback {
  explicit NearestTriangle(const btVector3& p) : point(p) {}
  void processTriangle(btVector3* t, int, int) override {
    btSubSimplexClosestResult r;
    simplex.closestPtPointTriangle(point, t[0], t[1], t[2], r);
    // Distances are compared squared, so `best` is a squared length; while it is BT_LARGE_FLOAT,
    // no triangle has been found.
    const float d = (r.m_closestPointOnSimplex - point).length2();
    if (d < best) {
      best = d;
      nearest = r.m_closestPointOnSimplex;
    }
  }
  btVector3 point;
  btVoronoiSimplexSolver simplex;
  float best = BT_LARGE_FLOAT;
  btVector3 nearest;
};

Vec3 ClosestOnConcave(const btConcaveShape& shape, const btTransform& pose, Vec3 point) {
  const btVector3 local = pose.invXform(ToBt(point));
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  // Grow a search box around the point until it holds a triangle.
  btVector3 nearestOnBox = local;
  // Clamps the point into the shape's bounds. Its distance to them is the smallest reach that can
  // meet a triangle, and the floor of 0.01 keeps the doubling below from starting at zero.
  nearestOnBox.setMax(lo);
  nearestOnBox.setMin(hi);
  float reach = std::max((nearestOnBox - local).length(), 0.01f);
  const float limit = (hi - lo).length() + reach;
  NearestTriangle nearest(local);
  // Bounds of 0 to 10 on each axis and the point (14, 5, 5) give a reach of 4, then 8, 16 and 32.
  // The limit is about 21.3, so the loop ends once the reach passes 42.6, by which time the box
  // has covered the whole shape.
  while (nearest.best == BT_LARGE_FLOAT && reach <= 2 * limit) {
    const btVector3 half(reach, reach, reach);
    shape.processAllTriangles(&nearest, local - half, local + half);
    reach *= 2;
  }
  if (nearest.best == BT_LARGE_FLOAT) return point;
  // A triangle found in the box may not be the nearest one: search once more out to its distance.
  const float found = std::sqrt(nearest.best) + 1e-4f;
  // A triangle at a corner of a box with half size 4 can be 6.9 away while another, just past a
  // face, is 5 away. `nearest` keeps its best so far, so this pass can only improve on it.
  shape.processAllTriangles(&nearest, local - btVector3(found, found, found),
                            local + btVector3(found, found, found));
  return ToVec(pose * nearest.nearest);
}

}  // namespace

// These accessors need a collider. Query results have one, because the filter refuses body proxies
// and ColliderOf then returns the slot's own collider.
Object& RaycastHit::object() const {
  return collider->object();
}
Transform& RaycastHit::transform() const {
  return collider->transform();
}
const std::string& RaycastHit::tag() const {
  return collider->object().tag();
}
Rigidbody* RaycastHit::rigidbody() const {
  return collider->attachedRigidbody();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) const {
  Cast cast;
  if (!MakeCast(impl_->world, ray.origin, ray.direction, maxDistance, cast)) return std::nullopt;
  auto hits = CastRay(impl_->world, cast, FilterFor(mask, triggers, queriesHitTriggers), true);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) const {
  Cast cast;
  if (!MakeCast(impl_->world, ray.origin, ray.direction, maxDistance, cast)) return {};
  return CastRay(impl_->world, cast, FilterFor(mask, triggers, queriesHitTriggers), false);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(Vec3 start, Vec3 end, LayerMask mask,
                                                 QueryTriggers triggers) const {
  // The direction need not have unit length, since MakeCast normalizes it. Equal end points give
  // length 0 and therefore no hit.
  return Raycast({start, end - start}, glm::length(end - start), mask, triggers);
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, LayerMask mask,
                               QueryTriggers triggers) const {
  // A refused radius yields an empty list, so it reads as nothing touched.
  return !OverlapSphere(center, radius, mask, triggers).empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) const {
  if (!ValidRadius(radius, "OverlapSphere")) return {};
  btSphereShape sphere(std::max(radius, 1e-4f));
  btTransform pose = btTransform::getIdentity();
  pose.setOrigin(ToBt(center));
  return Overlap(impl_->world, sphere, pose, FilterFor(mask, triggers, queriesHitTriggers));
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                LayerMask mask, QueryTriggers triggers) const {
  // The test is phrased so that a NaN component fails it too.
  if (!glm::all(glm::greaterThanEqual(halfExtents, Vec3(0)))) {
    log::Error("OverlapBox: half extents must not be negative");
    return {};
  }
  btBoxShape box(ToBt(glm::max(halfExtents, Vec3(1e-4f))));
  // Keeps the collision margin within half the thinnest half extent and never above 0.04: a half
  // extent of 0.02 allows at most 0.01. Bullet's box keeps its outer size when its margin changes.
  box.setMargin(std::min(box.getMargin(),
                         0.5f * std::min({halfExtents.x, halfExtents.y, halfExtents.z, 0.08f})));
  return Overlap(impl_->world, box, ToBt(center, glm::normalize(rotation)),
                 FilterFor(mask, triggers, queriesHitTriggers));
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Ray& ray, float radius, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers) const {
  if (!ValidRadius(radius, "SphereCast")) return std::nullopt;
  Cast cast;
  if (!MakeCast(impl_->world, ray.origin, ray.direction, maxDistance, cast)) return std::nullopt;
  btSphereShape sphere(std::max(radius, 1e-4f));
  SweepHit sweep(FilterFor(mask, triggers, queriesHitTriggers), cast);
  btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
  from.setOrigin(cast.from);
  to.setOrigin(cast.to);
  impl_->world.convexSweepTest(&sphere, from, to, sweep);
  if (!sweep.hasHit()) return std::nullopt;
  RaycastHit hit = MakeHit(ColliderOf(sweep.m_hitCollisionObject), cast, sweep.m_closestHitFraction,
                           sweep.m_hitNormalWorld);
  // The distance is how far the centre travelled, but the point is where the surfaces meet. A
  // sphere of radius 0.5 dropped from height 5 onto a floor at 0 gets distance 4.5 and a point at
  // height 0, not 0.5.
  hit.point = ToVec(sweep.m_hitPointWorld);
  return hit;
}

Vec3 PhysicsWorld::ClosestPoint(const Collider& collider, Vec3 point) const {
  const ColliderSlot* slot = collider.slot_;
  // A collider that is not registered, or whose shape could not be built, has no pose to measure
  // against, so the point itself is returned.
  if (!slot || !slot->proxy) return point;
  const btTransform& pose = slot->proxy->getWorldTransform();
  if (slot->shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    // The box's margin rounds its corners; the query wants the sharp box.
    btBoxShape sharp(static_cast<const btBoxShape*>(slot->shape)->getHalfExtentsWithMargin());
    // The full half extents went into the constructor, so dropping the margin leaves the outer
    // size as it was and squares the corners.
    sharp.setMargin(0);
    return ClosestOnConvex(sharp, pose, point);
  }
  if (slot->shape->isConvex()) {
    return ClosestOnConvex(*static_cast<const btConvexShape*>(slot->shape), pose, point);
  }
  if (slot->shape->isConcave()) {
    return ClosestOnConcave(*static_cast<const btConcaveShape*>(slot->shape), pose, point);
  }
  return point;
}

}  // namespace engine
