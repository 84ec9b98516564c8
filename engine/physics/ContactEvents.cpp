// Trigger and contact pairs: found after each physics step, compared with the last step's, and
// reported to the components of both objects as enter, stay and exit, in pair order.
#include <functional>

#include "engine/core/Object.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Points farther apart than this are kept by Bullet for stability but do not touch.
constexpr float kTouchDistance = 0.01f;

enum class Phase { Enter, Stay, Exit };

// A rigid body counts even when it is kinematic. Without one, an active CharacterMover on the
// collider's own object makes it a moving side.
bool Moves(const ColliderSlot& slot) {
  if (slot.body) return true;
  const CharacterMover* mover = slot.collider->object().GetComponent<CharacterMover>();
  return mover && mover->isActiveAndEnabled();
}

// Sorts the two orders so that a pair has one key whichever side finds it: orders 7 and 3 give {3,
// 7} from both directions.
PairKey KeyOf(const Collider& a, const Collider& b) {
  return a.order() < b.order() ? PairKey{a.order(), b.order()} : PairKey{b.order(), a.order()};
}

// Finds what overlaps one trigger: any collider when either side moves.
struct TriggerOverlaps : btCollisionWorld::ContactResultCallback {
  TriggerOverlaps(const ColliderSlot& trigger, const PhysicsWorld& world)
      : self(trigger), selfMoves(Moves(trigger)), world(world) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Body proxies are skipped because a body's colliders have proxies of their own, which this
    // test meets separately.
    if (other == self.proxy.get() || KindOf(other) == ProxyKind::Body) return false;
    const auto& slot = *static_cast<const ColliderSlot*>(other->getUserPointer());
    if (world.GetIgnoreLayerCollision(self.collider->layer(), slot.collider->layer())) return false;
    // With neither side able to move, the overlap is left out, so two static colliders never form
    // a trigger pair.
    return selfMoves || Moves(slot);
  }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (point.getDistance() > 0) return 0;
    const btCollisionObject* other = a->getCollisionObject() == self.proxy.get()
                                         ? b->getCollisionObject()
                                         : a->getCollisionObject();
    found.push_back(static_cast<const ColliderSlot*>(other->getUserPointer())->collider);
    return 0;
  }

  const ColliderSlot& self;
  bool selfMoves;
  const PhysicsWorld& world;
  std::vector<Collider*> found;
};

// A collider without a body counts as at rest. A body's spin is left out: this is the speed of its
// centre, not of the touching point.
Vec3 VelocityOf(const btCollisionObject* o) {
  if (KindOf(o) != ProxyKind::Body) return Vec3(0);
  return ToVec(static_cast<const btRigidBody*>(o)->getLinearVelocity());
}

bool IsDynamicBody(const btCollisionObject* o) {
  return KindOf(o) == ProxyKind::Body && !o->isStaticOrKinematicObject();
}

// Every component that hears about a collider's pairs: those of its object, then those of its
// rigid body's object. Taken as handles, so a callback may destroy or disable any of them.
std::vector<Ref<Component>> Listeners(const Collider& collider) {
  std::vector<Ref<Component>> out;
  auto add = [&](const Object& o) {
    for (const auto& c : o.components()) out.emplace_back(c.get());
  };
  add(collider.object());
  // A body on the collider's own object is already covered by the first add; adding it again would
  // call its components twice.
  if (const Rigidbody* rb = collider.attachedRigidbody();
      rb && &rb->object() != &collider.object()) {
    add(rb->object());
  }
  return out;
}

void NotifyTrigger(Phase phase, Collider& self, Collider& other) {
  // `other` is a plain reference, so this handle is tested before each call: once a listener
  // destroys the other collider, the remaining listeners are skipped.
  Ref<Collider> otherRef(&other);
  for (const auto& c : Listeners(self)) {
    if (!c || !otherRef) continue;
    switch (phase) {
      case Phase::Enter:
        c->OnTriggerEnter(other);
        break;
      case Phase::Stay:
        c->OnTriggerStay(other);
        break;
      case Phase::Exit:
        c->OnTriggerExit(other);
        break;
    }
  }
}

void NotifyContact(Phase phase, Collider& self, const Contact& contact) {
  Ref<Collider> otherRef(contact.collider);
  for (const auto& c : Listeners(self)) {
    if (!c || !otherRef) continue;
    switch (phase) {
      case Phase::Enter:
        c->OnContactEnter(contact);
        break;
      case Phase::Stay:
        c->OnContactStay(contact);
        break;
      case Phase::Exit:
        c->OnContactExit(contact);
        break;
    }
  }
}

// `ongoing` tells, between the two sides, whether the pair still exists: a first side that
// ends it (by disabling a collider) leaves the second side with only the exit.
void Notify(Phase phase, const PairState& pair, const std::function<bool()>& ongoing) {
  Collider* a = pair.a.get();
  Collider* b = pair.b.get();
  if (!a || !b) return;
  // An exit is due to both sides whatever `ongoing` says. The handles are tested again because the
  // first side's callbacks may have destroyed either collider.
  auto secondSide = [&] { return pair.a && pair.b && (phase == Phase::Exit || ongoing()); };
  if (pair.trigger) {
    NotifyTrigger(phase, *a, *b);
    if (secondSide()) NotifyTrigger(phase, *b, *a);
    return;
  }
  Contact onA{b, a, phase == Phase::Exit ? std::vector<ContactPoint>{} : pair.pointsOnA,
              pair.normalOnA, pair.velocityOfA};
  NotifyContact(phase, *a, onA);
  if (!secondSide()) return;
  // The pair is stored as seen from `a`, so `b` gets it mirrored: a normal of (0, 1, 0) becomes
  // (0, -1, 0), and the relative velocity changes sign with it.
  Contact onB{a, b, {}, -pair.normalOnA, -pair.velocityOfA};
  if (phase != Phase::Exit) {
    for (const ContactPoint& p : pair.pointsOnA)
      onB.points.push_back({p.point, -p.normal, p.separation});
  }
  NotifyContact(phase, *b, onB);
}

}  // namespace

Object* Contact::object() const {
  return collider ? &collider->object() : nullptr;
}
Transform* Contact::transform() const {
  return collider ? &collider->transform() : nullptr;
}
Rigidbody* Contact::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}

// Runs one contact test per trigger that has a proxy. Two overlapping triggers find each other
// from both sides, and the key check keeps a single entry. The collider of lower order becomes
// `a`, matching KeyOf.
void PhysicsWorld::CollectTriggerPairs(std::map<PairKey, PairState>& out) const {
  for (const auto& slot : impl_->colliders) {
    if (slot->kind != ProxyKind::Trigger || !slot->proxy) continue;
    TriggerOverlaps overlaps(*slot, *this);
    impl_->world.contactTest(slot->proxy.get(), overlaps);
    for (Collider* other : overlaps.found) {
      const PairKey key = KeyOf(*slot->collider, *other);
      if (out.count(key)) continue;
      PairState& pair = out[key];
      const bool selfFirst = slot->collider->order() < other->order();
      pair.a = selfFirst ? slot->collider : other;
      pair.b = selfFirst ? other : slot->collider;
      pair.trigger = true;
    }
  }
}

void PhysicsWorld::CollectContactPairs(std::map<PairKey, PairState>& out) const {
  btCollisionDispatcher& dispatcher = impl_->dispatcher;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    // A contact needs a dynamic body on at least one side; kinematic bodies touching each other or
    // static colliders give no pair.
    if (!IsDynamicBody(o0) && !IsDynamicBody(o1)) continue;
    std::vector<ContactPoint> points;
    int index0 = 0, index1 = 0;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& mp = manifold->getContactPoint(p);
      if (mp.getDistance() > kTouchDistance) continue;
      // The first touching point picks the child colliders for the whole manifold, through the
      // indices handed to ColliderOf.
      if (points.empty()) {
        index0 = mp.m_index0;
        index1 = mp.m_index1;
      }
      // Bullet's normal points from body 1 towards body 0.
      points.push_back(
          {ToVec(mp.getPositionWorldOnA()), ToVec(mp.m_normalWorldOnB), mp.getDistance()});
    }
    if (points.empty()) continue;
    Collider* c0 = ColliderOf(o0, index0);
    Collider* c1 = ColliderOf(o1, index1);
    if (!c0 || !c1 || c0 == c1) continue;
    const PairKey key = KeyOf(*c0, *c1);
    const bool zeroFirst = c0->order() < c1->order();
    PairState& pair = out[key];
    pair.a = zeroFirst ? c0 : c1;
    pair.b = zeroFirst ? c1 : c0;
    Vec3 sum(0);
    for (ContactPoint& p : points) {
      // Stored normals point towards `a`. Bullet's already points towards c0, so it is turned
      // round when c1 is `a`.
      if (!zeroFirst) p.normal = -p.normal;
      sum += p.normal;
      pair.pointsOnA.push_back(p);
    }
    const float length = glm::length(sum);
    // Opposed normals can cancel to a zero sum, which must not be divided by. Otherwise (0, 1, 0)
    // and (1, 0, 0) give about (0.71, 0.71, 0).
    pair.normalOnA = length > 0 ? sum / length : Vec3(0);
    const Vec3 relative = VelocityOf(o0) - VelocityOf(o1);
    pair.velocityOfA = zeroFirst ? relative : -relative;
  }
}

// Works out and copies all events before the first callback runs, because callbacks may add or
// remove colliders and so change the pair map.
void PhysicsWorld::AfterPhysicsStep() {
  std::map<PairKey, PairState> now;
  CollectTriggerPairs(now);
  CollectContactPairs(now);

  struct Event {
    Phase phase;
    PairKey key;
    PairState pair;
  };
  std::vector<Event> events;
  auto& before = impl_->pairs;
  for (auto& [key, pair] : now) {
    auto old = before.find(key);
    if (old == before.end()) {
      events.push_back({Phase::Enter, key, pair});
      continue;
    }
    // A contact keeps the speed at which it began.
    if (!pair.trigger) pair.velocityOfA = old->second.velocityOfA;
    events.push_back({Phase::Stay, key, pair});
  }
  for (auto& [key, pair] : before) {
    if (!now.count(key)) events.push_back({Phase::Exit, key, pair});
  }
  // Exits were gathered last; sorting by key puts them back among the enters and stays, so the
  // callback order follows collider order.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& x, const Event& y) { return x.key < y.key; });
  // Must come before the callbacks, so that an EndPairs call made from one of them removes from
  // the current set and `ongoing` notices.
  before = std::move(now);

  for (const Event& e : events) {
    // A pair ended by a collider leaving during an earlier callback has had its exit already.
    auto ongoing = [&] { return impl_->pairs.count(e.key) > 0; };
    if (e.phase != Phase::Exit && !ongoing()) continue;
    Notify(e.phase, e.pair, ongoing);
  }
}

// Takes the collider's pairs out of the map before telling any listener. A callback may then
// unregister further colliders without upsetting the loop over the map, and the next
// AfterPhysicsStep does not report these exits again.
void PhysicsWorld::EndPairs(Collider& collider) {
  std::vector<PairState> ended;
  auto& pairs = impl_->pairs;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.a == &collider || it->second.b == &collider) {
      ended.push_back(std::move(it->second));
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (const PairState& pair : ended) Notify(Phase::Exit, pair, [] { return false; });
}

}  // namespace engine
