// Trigger and contact callbacks, and what rigid bodies do in the step.
#include <gmock/gmock.h>

#include <functional>

#include "PhysicsFixture.h"
#include "engine/physics/Contact.h"

namespace engine::tests {
namespace {

using ::testing::ElementsAre;

// Writes every physics callback its object receives as "<hook> <other object>".
struct Recorder : Component {
  // Not owned, and null records nothing. Several recorders share one log, so it also shows the
  // order between objects.
  std::vector<std::string>* log = nullptr;
  // Runs after the entry is noted, so whatever it causes comes later in the log.
  std::function<void(Collider&)> onEnter;
  // The receiver's own name comes first, as in "zone enter mover".
  void Note(const char* hook, const Collider& other) {
    if (log) log->push_back(object().name() + " " + hook + " " + other.object().name());
  }
  void OnTriggerEnter(Collider& other) override {
    Note("enter", other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }
  void OnContactEnter(const Contact& c) override {
    Note("contact", *c.collider);
    // Points from the other collider towards the receiver: a ball resting on a floor gets +y.
    lastNormal = c.normal;
  }
  void OnContactExit(const Contact& c) override { Note("uncontact", *c.collider); }
  Vec3 lastNormal{0};
};

class ContactTest : public PhysicsTest {
 protected:
  // A trigger zone at the origin and a kinematic box that code moves.
  void SetUp() override {
    // The zone reaches 1 unit from the origin and the mover 0.5 from its own centre, so along z
    // they overlap once the centres are closer than 1.5.
    zone = Box("zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    zone->object().AddComponent<Recorder>()->log = &log;
    mover = Box("mover", {0, 0, -5}, {1, 1, 1});
    body = Add<Rigidbody>(&mover->object(), [](Rigidbody& r) { r.isKinematic = true; });
    mover->object().AddComponent<Recorder>()->log = &log;
  }
  // The recorders write into `log`, which goes before the client does.
  void TearDown() override { world().DestroySceneObjects(); }
  void MoveTo(Vec3 p) {
    // Only sets the target; the body gets there, and callbacks run, during the step.
    body->MovePosition(p);
    Step();
  }

  std::vector<std::string> log;
  BoxCollider* zone = nullptr;
  BoxCollider* mover = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(ContactTest, MovingThroughATriggerEntersAndExitsOnBothSides) {
  MoveTo({0, 0, -2});
  EXPECT_TRUE(log.empty());
  MoveTo({0, 0, 0});
  EXPECT_THAT(log, ElementsAre("zone enter mover", "mover enter zone"));
  log.clear();
  // Still overlapping, so moving about inside must not log a second entry.
  MoveTo({0, 0, 0.5f});
  EXPECT_TRUE(log.empty());
  MoveTo({0, 0, 5});
  EXPECT_THAT(log, ElementsAre("zone exit mover", "mover exit zone"));
  EXPECT_NEAR(mover->transform().position().z, 5, 1e-5);
}

TEST_F(ContactTest, DisablingOrDestroyingInsideATriggerExitsOnce) {
  const std::function<void()> leave[] = {
      [&] { mover->SetEnabled(false); },
      [&] { mover->object().SetActive(false); },
      [&] { world().Destroy(&mover->object()); },
  };
  for (const auto& how : leave) {
    // The first pass uses what the fixture set up; later ones rebuild the zone and mover that the
    // pass before destroyed.
    if (&how != &leave[0]) SetUp();
    // Held through a Ref because the third way destroys the object before the clean-up below
    // reaches for it again.
    Ref<Object> moverObject(&mover->object());
    MoveTo({0, 0, 0});
    log.clear();
    how();
    // Runs more steps than the exit needs, so that a repeated one would show up in the log.
    Step(3);
    EXPECT_THAT(log, ElementsAre("zone exit mover", "mover exit zone"));
    log.clear();
    world().Destroy(&zone->object());
    world().Destroy(moverObject.get());
    Step();
  }
}

TEST_F(ContactTest, AColliderEnabledInsideATriggerEntersIt) {
  mover->SetEnabled(false);
  MoveTo({0, 0, 0});
  EXPECT_TRUE(log.empty());
  // The mover does not move again: becoming enabled while overlapping is enough to enter.
  mover->SetEnabled(true);
  Step();
  EXPECT_THAT(log, ElementsAre("zone enter mover", "mover enter zone"));
}

TEST_F(ContactTest, DisablingFromInsideACallbackIsSafe) {
  zone->object().GetComponent<Recorder>()->onEnter = [&](Collider& other) {
    other.SetEnabled(false);
  };
  MoveTo({0, 0, 0});
  // The zone hears of the entry first and disables the mover, so the mover gets no entry of its
  // own, yet both sides still get their exit within the same step.
  EXPECT_THAT(log, ElementsAre("zone enter mover", "zone exit mover", "mover exit zone"));
}

TEST_F(ContactTest, StaticCollidersInsideATriggerStayQuiet) {
  // Neither the rock nor the zone has a Rigidbody, and such a pair raises no callbacks.
  Box("rock", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  Step(2);
  EXPECT_TRUE(log.empty());
}

TEST_F(ContactTest, ADynamicBodyFallsLandsAndReportsTheContact) {
  BoxCollider* floor = Box("floor", {0, -0.5f, 10}, {10, 1, 10});
  floor->object().AddComponent<Recorder>()->log = &log;
  SphereCollider* ball = Sphere("ball", {0, 3, 10}, 0.5f);
  ball->object().AddComponent<Rigidbody>();
  auto* recorder = ball->object().AddComponent<Recorder>();
  recorder->log = &log;
  // The 2.5 unit drop takes about 0.7 s of these 3 s; the rest shows that lying still reports no
  // further contact.
  Step(150);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
  EXPECT_THAT(log, ElementsAre("floor contact ball", "ball contact floor"));
  EXPECT_NEAR(recorder->lastNormal.y, 1, 1e-3);
  log.clear();
  ball->object().GetComponent<Rigidbody>()->AddForce({0, 8, 0}, ForceMode::VelocityChange);
  // After 0.2 s the ball is about 1.4 units up, clear of the floor and not yet falling back.
  Step(10);
  EXPECT_THAT(log, ElementsAre("floor uncontact ball", "ball uncontact floor"));
}

TEST_F(ContactTest, LayersThatIgnoreEachOtherNeitherCollideNorTrigger) {
  physics().IgnoreLayerCollision(8, 9);
  // Asked with the layers swapped, since the setting holds for the pair in either order.
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(physics().CollisionMask(8).Contains(9));
  zone->object().SetLayer(8);
  mover->object().SetLayer(9);
  MoveTo({0, 0, 0});
  EXPECT_TRUE(log.empty());
  Box("floor", {0, -0.5f, 10}, {10, 1, 10}, 8);
  SphereCollider* ball = Sphere("ball", {0, 3, 10}, 0.5f, 9);
  ball->object().AddComponent<Rigidbody>();
  Step(100);
  // Two seconds of free fall take the ball far below the floor's underside at -1.
  EXPECT_LT(ball->transform().position().y, -1);
}

TEST_F(ContactTest, AKinematicBodyPushesADynamicOne) {
  Box("floor", {0, -0.5f, 20}, {20, 1, 20});
  BoxCollider* crate = Box("crate", {0, 0.5f, 20}, {1, 1, 1});
  crate->object().AddComponent<Rigidbody>();
  mover->transform().SetPosition({0, 0.5f, 17});
  Step(20);
  // The last target is 17 + 0.05 * 49 = 19.45, so the front face ends at 19.95 and the crate's
  // centre should be near 20.45.
  for (int i = 0; i < 50; ++i) MoveTo({0, 0.5f, 17 + 0.05f * i});
  EXPECT_GT(crate->transform().position().z, 20.4f);  // ahead of the box's front face
}

TEST_F(ContactTest, RigidBodyApiReadsAndWritesTheBody) {
  SphereCollider* ball = Sphere("ball", {0, 10, 30}, 0.5f);
  auto* rb = ball->object().AddComponent<Rigidbody>();
  // Without gravity the set velocity lasts: 1 unit a second over 50 steps moves the ball 1 unit.
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  Step(50);
  EXPECT_NEAR(rb->position().x, 1, 0.02f);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4);
  rb->constraints = kFreezePositionX;
  rb->AddForce({5, 0, 5}, ForceMode::VelocityChange);
  Step(50);
  // The frozen axis takes no part of the push, while z gains about 5 units in the same second.
  EXPECT_NEAR(rb->position().x, 1, 0.03f);
  EXPECT_GT(rb->position().z, 30 + 4);
  rb->SetPosition({0, 50, 0});
  Step();
  EXPECT_NEAR(rb->position().y, 50, 1e-4);
  rb->mass = 2;
  rb->constraints = kFreezeNone;
  rb->SetVelocity({0, 0, 0});
  Step();
  rb->AddForce({0, 10, 0}, ForceMode::Impulse);
  // An impulse is divided by the mass, 10 / 2 = 5, and shows in the velocity before the next step.
  EXPECT_NEAR(rb->velocity().y, 5, 1e-4);
}

}  // namespace
}  // namespace engine::tests
