// The character-movement component on hand-built courses.
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::tests {
namespace {

// Drives a capsule character over floors, steps, ramps, walls and moving bodies, and checks where
// its feet end up. A test builds its course with the fixture's placing helpers, sets the mover's
// fields or calls its methods, and runs physics steps of 0.02 s, after which it reads the
// transform, the grounded state and the ground object. Moves, jumps and crouches are requests that
// show their result only once a step has run, so each request here is followed by one. The world
// and the floor last for a whole test, so loops that reuse one spot destroy their objects before
// the next case.
class CharacterMoverTest : public PhysicsTest {
 protected:
  // Centred at -0.5 and 1 thick, the floor has its top at y = 0, so a foot height reads directly
  // as height above the ground. It ends 30 units from the origin on each side.
  void SetUp() override { floor = Box("floor", {0, -0.5f, 0}, {60, 1, 60}); }

  // A character whose feet are at its transform's position.
  CharacterMover* Character(Vec3 feet) {
    Object* o = Place("hero", feet);
    Add<CapsuleCollider>(o, [](CapsuleCollider& c) {
      c.radius = 0.4f;
      c.height = 1.8f;
      // Half the height, so the capsule's bottom, 0.9 - 1.8 / 2 = 0, sits at the transform's
      // position.
      c.center = {0, 0.9f, 0};
    });
    o->AddComponent<Rigidbody>();
    return o->AddComponent<CharacterMover>();
  }
  Vec3 Feet(const CharacterMover* c) const { return c->transform().position(); }
  // Moves by `perTick` each physics step, `ticks` times.
  void Walk(CharacterMover* c, Vec3 perTick, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // A move covers one step, so it is asked for again before each: 0.05 a step is 2.5 units a
      // second.
      c->Move(perTick);
      Step();
    }
  }
  // Returns the greatest foot height seen after each step, counting the starting height, so a
  // character that never rises gives back where it began. It is a world height, which equals the
  // jump height only for a start at y = 0.
  float Apex(CharacterMover* c, int ticks) {
    float top = Feet(c).y;
    for (int i = 0; i < ticks; ++i) {
      Step();
      top = std::max(top, Feet(c).y);
    }
    return top;
  }

  BoxCollider* floor = nullptr;
};

TEST_F(CharacterMoverTest, FallsAndLandsOnTheGround) {
  CharacterMover* hero = Character({0, 3, 0});
  Step();
  EXPECT_FALSE(hero->isGrounded());
  // A fall of 3 units takes about 0.78 s, or 39 steps, so 80 leave time to settle.
  Step(80);
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(Feet(hero).y, 0, 0.05f);
  EXPECT_EQ(hero->groundObject(), &floor->object());
  EXPECT_NEAR(hero->velocity().y, 0, 1e-3);
}

TEST_F(CharacterMoverTest, WalksUpALowStepButNotAHighOne) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  for (const Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
    // The step stands on the floor with its top at stepHeight, and its near face is at z = 4 - 2 =
    // 2.
    BoxCollider* step = Box("step", {0, c.stepHeight / 2, 4}, {4, c.stepHeight, 4});
    CharacterMover* hero = Character({0, 0, 0});
    Step(5);
    // Asks for 4 units in all, enough to end well onto the step's top if nothing stops the
    // character.
    Walk(hero, {0, 0, 0.05f}, 80);
    if (c.climbs) {
      EXPECT_NEAR(Feet(hero).y, c.stepHeight, 0.05f);
      EXPECT_GT(Feet(hero).z, 3.5f);
      EXPECT_EQ(hero->groundObject(), &step->object());
    } else {
      // Pressed against the face, it may rest a few hundredths above its skin gap.
      EXPECT_NEAR(Feet(hero).y, 0, 0.07f);
      // The face is at z = 2 and the capsule's radius keeps its centre 0.4 in front of it.
      EXPECT_NEAR(Feet(hero).z, 2 - 0.4f, 0.05f);
    }
    // The next case builds at the same place, so this step and character must be gone at once.
    world().DestroyImmediate(&step->object());
    world().DestroyImmediate(&hero->object());
  }
}

TEST_F(CharacterMoverTest, AWallStopsItAndItSlidesAlong) {
  Box("wall", {0, 1.5f, 3}, {20, 3, 1});
  CharacterMover* hero = Character({0, 0, 0});
  Step(5);
  // The wall's near face is at z = 3 - 0.5 = 2.5; the 3 units asked for would carry the character
  // into it.
  Walk(hero, {0, 0, 0.05f}, 60);
  EXPECT_NEAR(Feet(hero).z, 2.5f - 0.4f, 0.05f);
  // Pushes into the wall and along it together: the z part is lost, while the x part still adds up
  // to 40 * 0.05 = 2.
  Walk(hero, {0.05f, 0, 0.05f}, 40);
  EXPECT_NEAR(Feet(hero).z, 2.5f - 0.4f, 0.05f);
  EXPECT_NEAR(Feet(hero).x, 2, 0.1f);
  EXPECT_NEAR(Feet(hero).y, 0, 0.05f);
}

TEST_F(CharacterMoverTest, ASteepSlopeIsAWallAndAGentleOneIsWalked) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case c : {Case{30, true}, Case{60, false}}) {
    // A plank of 8 units whose low end lies on the floor 2 units ahead.
    const float a = glm::radians(c.degrees);
    // The centre lies half the length, 4 units, up the slope from the low end, and 0.1 is half the
    // plank's thickness. At 30 degrees that gives y = 2 - 0.1 = 1.9 and z = 2 + 3.46 = 5.46.
    BoxCollider* ramp = Box("ramp", {0, 4 * std::sin(a) - 0.1f, 2 + 4 * std::cos(a)}, {4, 0.2f, 8});
    ramp->transform().SetRotation(AngleAxis(-c.degrees, kRight));
    CharacterMover* hero = Character({0, 0, 0});
    Step(5);
    Walk(hero, {0, 0, 0.04f}, 120);
    if (c.climbs) {
      EXPECT_GT(Feet(hero).y, 1.0f);
    } else {
      // The bounds leave room for a little creep at the foot, but not for a climb: at 60 degrees,
      // half a unit forward would already mean 0.87 up.
      EXPECT_LT(Feet(hero).y, 0.35f);
      EXPECT_LT(Feet(hero).z, 2.5f);
    }
    world().DestroyImmediate(&ramp->object());
    world().DestroyImmediate(&hero->object());
  }
}

TEST_F(CharacterMoverTest, JumpsToItsBaseHeightAndHigherWhenHeld) {
  CharacterMover* hero = Character({0, 0, 0});
  hero->jumpBaseHeight = 1.2f;
  Step(5);
  ASSERT_TRUE(hero->isGrounded());
  hero->Jump();
  // Rising 1.2 units takes about 0.49 s and falling back as long, some 50 steps in all, so the 60
  // steps watched also include the landing.
  EXPECT_NEAR(Apex(hero, 60), 1.2f, 0.02f);
  EXPECT_TRUE(hero->isGrounded());

  hero->jump = true;  // held: the extra power lifts it further
  const float held = Apex(hero, 80);
  EXPECT_GT(held, 1.4f);
  // Still held after landing: no second jump until released.
  EXPECT_NEAR(Apex(hero, 30), 0, 0.05f);
  hero->jump = false;

  hero->maxRiseSpeed = 3;
  Step();
  hero->Jump();
  // A rise that starts at speed v reaches v * v / (2 * g). With the cap of 3 that is 9 / 19.62,
  // about 0.46, well below the 1.2 of jumpBaseHeight.
  EXPECT_NEAR(Apex(hero, 60), 9.0f / (2 * 9.81f), 0.03f);
}

TEST_F(CharacterMoverTest, DoesNotFallThroughThinFloorsAtSpeed) {
  // This box and the mesh below lie beyond the edge of the main floor, so nothing else would catch
  // a character that passed through.
  Box("thin", {50, 0, 50}, {10, 0.01f, 10});
  auto* ramp = Place("meshFloor", {-50, 0, -50})->AddComponent<MeshCollider>();
  // A single flat sheet with no thickness; the index order makes both triangles face up by the
  // right-hand rule.
  ramp->SetMesh(MeshData{{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}});
  for (Vec3 start : {Vec3(50, 200, 50), Vec3(-50, 200, -50)}) {
    CharacterMover* hero = Character(start);
    // Set high so that the cap does not slow the fall. From 200 units up the character arrives at
    // about 63 units a second, or 1.25 units a step, over a hundred times the thin box's depth.
    hero->maxFallSpeed = 500;
    Step(400);
    EXPECT_NEAR(Feet(hero).y, start == Vec3(50, 200, 50) ? 0.005f : 0, 0.05f);
    EXPECT_TRUE(hero->isGrounded());
  }
}

// Crouching and standing up on the ground, on a still floor and on a deck sliding sideways: the
// feet keep their height and the character stays grounded on every step.
TEST_F(CharacterMoverTest, CrouchingAndStandingKeepTheFeetOnTheGround) {
  struct Case {
    const char* ground;
    bool moving;
  };
  for (const Case c : {Case{"floor", false}, Case{"deck", true}}) {
    SCOPED_TRACE(c.ground);
    BoxCollider* deck = Box("deck", {0, 0.25f, 10}, {6, 0.5f, 6});
    auto* body = Add<Rigidbody>(&deck->object(), [](Rigidbody& r) { r.isKinematic = true; });
    // The deck's top is at 0.25 + 0.25 = 0.5. In the floor case the deck is there too, but out of
    // the way.
    CharacterMover* hero = Character(c.moving ? Vec3(0, 0.5f, 10) : Vec3(0, 0, 0));
    Step(30);
    ASSERT_TRUE(hero->isGrounded());
    const float feet = Feet(hero).y;
    int tick = 0;
    // The tick count runs on across both calls, so the deck keeps sliding from where crouching
    // left it instead of jumping back to its start.
    auto expectSteadySteps = [&](int ticks) {
      for (int i = 0; i < ticks; ++i, ++tick) {
        if (c.moving) body->MovePosition({0.01f * tick, 0.25f, 10});
        Step();
        EXPECT_NEAR(Feet(hero).y, feet, 1e-3f) << "step " << tick;
        EXPECT_TRUE(hero->isGrounded()) << "step " << tick;
      }
    };
    hero->crouch = true;
    expectSteadySteps(15);
    EXPECT_TRUE(hero->isCrouching());
    EXPECT_FLOAT_EQ(hero->capsule()->height, hero->crouchHeight);
    hero->crouch = false;
    expectSteadySteps(15);
    EXPECT_FALSE(hero->isCrouching());
    EXPECT_FLOAT_EQ(hero->capsule()->height, 1.8f);
    if (c.moving) {
      // The counter is one past the last step run: after 30 steps the deck was last sent to 0.01 *
      // 29 = 0.29.
      EXPECT_NEAR(Feet(hero).x, 0.01f * (tick - 1), 1e-3f);
    }
    world().DestroyImmediate(&deck->object());
    world().DestroyImmediate(&hero->object());
  }
}

TEST_F(CharacterMoverTest, CrouchesInTheAirAndLandsCrouched) {
  CharacterMover* hero = Character({0, 3, 0});
  Step();
  hero->crouch = true;
  Step();
  ASSERT_FALSE(hero->isGrounded());
  EXPECT_TRUE(hero->isCrouching());
  EXPECT_FLOAT_EQ(hero->capsule()->height, hero->crouchHeight);
  // The shorter capsule still rests on its feet.
  EXPECT_FLOAT_EQ(hero->capsule()->center.y, 0.5f * hero->crouchHeight);
  Step(80);
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_TRUE(hero->isCrouching());
  EXPECT_NEAR(Feet(hero).y, 0, 0.05f);
}

TEST_F(CharacterMoverTest, StandingUpUnderALowCeilingIsRefused) {
  // The roof's underside is at 1.75 - 0.25 = 1.5, between the crouched height of 1 and the
  // standing 1.8, and it covers z from 1 to 5.
  Box("roof", {0, 1.75f, 3}, {4, 0.5f, 4});
  CharacterMover* hero = Character({0, 0, 0});
  CapsuleCollider* capsule = hero->capsule();
  Step(5);
  hero->crouch = true;
  Step();
  EXPECT_TRUE(hero->isCrouching());
  Walk(hero, {0, 0, 0.05f}, 60);
  EXPECT_GT(Feet(hero).z, 2.5f);
  const float feet = Feet(hero).y;
  // Clearing the flag only asks to stand; the character stays crouched while the roof leaves no
  // room, and the request stays open.
  hero->crouch = false;
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_TRUE(hero->isCrouching());
    EXPECT_FLOAT_EQ(capsule->height, 1);
    EXPECT_NEAR(Feet(hero).y, feet, 1e-3f);
    EXPECT_TRUE(hero->isGrounded());
  }
  // Out from under the roof it stands up by itself.
  Walk(hero, {0, 0, 0.05f}, 60);
  Step();
  EXPECT_FALSE(hero->isCrouching());
  EXPECT_FLOAT_EQ(capsule->height, 1.8f);
  EXPECT_NEAR(Feet(hero).y, feet, 1e-3f);
}

TEST_F(CharacterMoverTest, RidesAMovingKinematicPlatformTurnsIncluded) {
  BoxCollider* deck = Box("deck", {0, 0.25f, 10}, {6, 0.5f, 6});
  auto* body = Add<Rigidbody>(&deck->object(), [](Rigidbody& r) { r.isKinematic = true; });
  CharacterMover* hero = Character({2, 1, 10});
  Step(30);
  ASSERT_EQ(hero->groundObject(), &deck->object());
  for (int i = 1; i <= 50; ++i) {
    body->MovePosition({0.02f * i, 0.25f, 10});
    body->MoveRotation(AngleAxis(0.9f * i, kUp));
    Step();
  }
  // The deck went 1 unit along x and turned 45 degrees about its centre.
  const Vec3 expected = Vec3(1, 0.5f, 10) + AngleAxis(45, kUp) * Vec3(2, 0, 0);
  EXPECT_NEAR(Feet(hero).x, expected.x, 0.05f);
  EXPECT_NEAR(Feet(hero).z, expected.z, 0.05f);
  EXPECT_NEAR(Feet(hero).y, 0.5f, 0.05f);
  EXPECT_NEAR(hero->transform().eulerAngles().y, 45, 0.5f);
}

TEST_F(CharacterMoverTest, AKinematicBodyPushesTheCharacter) {
  BoxCollider* door = Box("door", {0, 1, 2}, {4, 2, 0.2f});
  auto* body = Add<Rigidbody>(&door->object(), [](Rigidbody& r) { r.isKinematic = true; });
  CharacterMover* hero = Character({0, 0, 0});
  Step(5);
  for (int i = 1; i <= 40; ++i) {
    body->MovePosition({0, 1, 2 - 0.05f * i});
    Step();
  }
  // The door ends at z = 0 with its near face at -0.1, so a capsule of radius 0.4 must be pushed
  // to about -0.5; 0.05 is tolerance.
  EXPECT_LT(Feet(hero).z, -0.4f - 0.1f + 0.05f);
  EXPECT_NEAR(Feet(hero).y, 0, 0.05f);
}

TEST_F(CharacterMoverTest, TurnsOnlyAboutTheVerticalAxis) {
  CharacterMover* hero = Character({0, 0, 0});
  Step();
  hero->RotateTowards({1, 5, 0}, 1000);
  EXPECT_NEAR(hero->transform().eulerAngles().y, 20, 1e-3);  // 1000°/s over one 0.02 s frame
  // Ten more calls could turn 200 degrees, but the turn stops at the target heading of 90. The
  // target's upward part must not tilt the character.
  for (int i = 0; i < 10; ++i) hero->RotateTowards({1, 5, 0}, 1000);
  EXPECT_NEAR(hero->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(hero->transform().eulerAngles().x, 0, 1e-3);
}

TEST_F(CharacterMoverTest, AKinematicRigidBodySuspendsItAndPoseWritesTeleport) {
  CharacterMover* hero = Character({0, 2, 0});
  auto* rb = hero->object().GetComponent<Rigidbody>();
  rb->isKinematic = true;
  // In these 0.4 s a falling character would have dropped about 0.78 units.
  Step(20);
  EXPECT_NEAR(Feet(hero).y, 2, 1e-4);
  rb->isKinematic = false;
  rb->SetPosition({5, 0.5f, 5});
  Step(40);
  EXPECT_NEAR(Feet(hero).x, 5, 1e-4);
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(rb->velocity().y, 0, 1e-3);
}

}  // namespace
}  // namespace engine::tests
