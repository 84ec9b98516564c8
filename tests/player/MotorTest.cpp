// The movement motor driving a real character mover on a floor of colliders, one physics step
// per frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "frame/playerHealth.h"
#include "tests/engine/net/NetClients.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/player/TouchScene.h"

namespace cumbre {
namespace {

using engine::Vec2;
using engine::Vec3;

// Feeds the motor through what it reads, the stick, the buttons and the camera's yaw, and judges
// it by how far the feet travel over a number of steps. MotorTest builds the managers; Character
// or Grounded must follow before the hero is used, since they connect it to the game and the
// buttons. ThrowAwayTest adds knock-backs on that scene, and the last two tests use a touch scene
// and a pair of network clients. The four speeds differ, so a measured velocity shows which one
// was applied.
constexpr float kForward = 4;
constexpr float kBack = 2;
constexpr float kSide = 3;
constexpr float kRun = 8;

// Plain pointers into one object of the world, which owns the components; they are stale once that
// object is destroyed.
struct Hero {
  engine::CharacterMover* mover = nullptr;
  engine::Animator* animator = nullptr;
  controlador* control = nullptr;
  motor* m = nullptr;
};

// A character whose feet are at `feet`, facing +Z, as its template would build it.
Hero BuildHero(engine::World& world, Vec3 feet) {
  engine::World::Construction construction(world);
  engine::Object* o = world.CreateObject("hero");
  o->transform().SetPosition(feet);
  auto* capsule = o->AddComponent<engine::CapsuleCollider>();
  capsule->radius = 0.4f;
  capsule->height = 1.8f;
  // Raising the capsule by half its height puts its lower end at the object's origin, 0.9 - 1.8 /
  // 2 = 0, so the object's position is the position of the feet.
  capsule->center = {0, 0.9f, 0};
  o->AddComponent<engine::Rigidbody>();
  Hero hero;
  hero.mover = o->AddComponent<engine::CharacterMover>();
  hero.animator = o->AddComponent<engine::Animator>();
  hero.animator->SetController(engine::LoadController(nlohmann::json::parse(R"({
    "name": "Hero",
    "parameters": [{"name": "RotarCaminar", "type": "float"},
                   {"name": "jump", "type": "trigger"}],
    "layers": [{"name": "Base", "states": [{"name": "Reposo"}]}]})"),
                                                      "Hero.json"));
  hero.control = o->AddComponent<controlador>();
  hero.control->anim = engine::Ref<engine::Animator>(hero.animator);
  hero.m = o->AddComponent<motor>();
  hero.m->baseCharacterController = engine::Ref<engine::CharacterMover>(hero.mover);
  hero.m->characterMovement = engine::Ref<engine::CharacterMover>(hero.mover);
  hero.m->velocidadAdelante = kForward;
  hero.m->velocidadAtras = kBack;
  hero.m->velocidadLados = kSide;
  hero.m->velocidadCorrer = kRun;
  hero.m->impulsoAire = 0.5f;
  hero.m->impulsoAireRun = 0.25f;
  hero.control->motor = engine::Ref<motor>(hero.m);
  return hero;
}

class MotorTest : public engine::tests::PhysicsTest {
 protected:
  void SetUp() override {
    // One unit thick around y = -0.5, so the top is at y = 0, where Grounded puts the feet by
    // default.
    Box("floor", {0, -0.5f, 0}, {400, 1, 400});
    keys = &engine::Input::Of(ctx).UseScripted();
    camera = world().CreateObject("camera");
    game = world().CreateObject("game")->AddComponent<ManageGame>();
    joystick = world().CreateObject("joystick")->AddComponent<myJoystick>();
    buttons = world().CreateObject("buttons")->AddComponent<inputMobile>();
    health = game->object().AddComponent<playerHealth>();
    game->joystick = engine::Ref<myJoystick>(joystick);
    game->inputMobile = engine::Ref<inputMobile>(buttons);
    game->ph = engine::Ref<playerHealth>(health);
    game->MainCamara = engine::Ref<engine::Transform>(&camera->transform());
  }

  // Points the fixture, the game and the buttons at a new hero. The managers outlive it, so a loop
  // has to destroy the old hero and reset the stick or buttons before building the next.
  void Character(Vec3 feet) {
    const Hero hero = BuildHero(world(), feet);
    mover = hero.mover;
    animator = hero.animator;
    control = hero.control;
    m = hero.m;
    game->jugador = engine::Ref<engine::Object>(&m->object());
    buttons->control = engine::Ref<controlador>(control);  // a replacement hero after the first
  }
  void Grounded(Vec3 feet = {0, 0, 0}) {
    Character(feet);
    Step(5);
    ASSERT_TRUE(mover->isGrounded());
  }
  Vec3 Feet() const { return mover->transform().position(); }
  // The horizontal velocity over `frames` frames.
  Vec3 Velocity(int frames) {
    // Measuring moves the simulation on. The result is the mean over the stretch, so a speed still
    // on its ramp comes out as an average; y is cleared to keep falling and floor contact out of
    // it.
    const Vec3 from = Feet();
    Step(frames);
    Vec3 v = (Feet() - from) / (frames * kDt);
    v.y = 0;
    return v;
  }
  // A phone build: the desktop run and jump keys are off, the on-screen buttons drive.
  void Phone() {
    engine::DeviceFlags phone;
    phone.isPhone = true;
    phone.isTouchScreen = true;
    keys->SetPlatform(phone);
  }
  void CameraYaw(float degrees) {
    camera->transform().SetRotation(engine::AngleAxis(degrees, engine::kUp));
  }
  void ExpectVelocity(Vec3 actual, Vec3 expected, float tolerance = 0.02f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
  }

  engine::log::Capture quiet;  // the bare scene's managers report what it lacks
  engine::ScriptedInput* keys = nullptr;
  engine::Object* camera = nullptr;
  ManageGame* game = nullptr;
  myJoystick* joystick = nullptr;
  inputMobile* buttons = nullptr;
  playerHealth* health = nullptr;
  engine::CharacterMover* mover = nullptr;
  engine::Animator* animator = nullptr;
  controlador* control = nullptr;
  motor* m = nullptr;
};

TEST_F(MotorTest, WalkingSpeedFollowsTheDominantStickAxisThroughTheCamera) {
  struct Case {
    const char* what;
    float cameraYaw;
    Vec2 stick;
    Vec3 expected;
  };
  const float d = std::sqrt(0.5f);
  // The larger stick axis picks the speed and scales it, and the move follows the stick's
  // direction at unit length. "mostly forward" at (0.3, 0.4) gives 0.4 * 4 = 1.6 along (0.6, 0.8),
  // so x = 0.96 and z = 1.28. The diagonal gives 0.5 * 3 = 1.5, about 1.06 on each axis.
  const Case cases[] = {
      {"forward", 0, {0, 1}, {0, 0, kForward}},
      {"half forward", 0, {0, 0.5f}, {0, 0, 0.5f * kForward}},
      {"backward", 0, {0, -1}, {0, 0, -kBack}},
      {"right", 0, {1, 0}, {kSide, 0, 0}},
      {"left", 0, {-0.6f, 0}, {-0.6f * kSide, 0, 0}},
      // An exact diagonal moves at the sideways speed.
      {"diagonal", 0, {0.5f, 0.5f}, {0.5f * kSide * d, 0, 0.5f * kSide * d}},
      {"mostly forward", 0, {0.3f, 0.4f}, {0.4f * kForward * 0.6f, 0, 0.4f * kForward * 0.8f}},
      {"forward, camera turned right", 90, {0, 1}, {kForward, 0, 0}},
      {"right, camera turned back", 180, {1, 0}, {-kSide, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grounded();
    CameraYaw(c.cameraYaw);
    joystick->position = c.stick;
    Step();  // the first move takes effect in the next step
    ExpectVelocity(Velocity(20), c.expected);
    EXPECT_NEAR(Feet().y, 0, 0.05f);
    // The stick outlives the hero, so it goes back to rest before the next one settles. The old
    // hero has to go at once, as the next is built on the starting spot.
    joystick->position = {0, 0};
    world().DestroyImmediate(&mover->object());
  }
}

TEST_F(MotorTest, AStickAtRestDoesNotMoveOrTurnTheCharacter) {
  Grounded();
  CameraYaw(90);
  ExpectVelocity(Velocity(20), {0, 0, 0}, 1e-4f);
  EXPECT_NEAR(mover->transform().eulerAngles().y, 0, 1e-3f);
}

TEST_F(MotorTest, AMovingCharacterTurnsTowardsTheCameraView) {
  Grounded();
  // Left of a view along +X is +Z, where the character already faces, so a turn to 90 can come
  // only from the view.
  CameraYaw(90);
  joystick->position = {-1, 0};  // sideways: the move alone would not face +X
  Step(30);
  EXPECT_NEAR(mover->transform().eulerAngles().y, 90, 0.5f);
}

TEST_F(MotorTest, RunningGoesWhereTheCharacterFacesAfterARamp) {
  Grounded();
  keys->PressKey("r");  // the desktop run key, through the touch buttons
  Step();
  ASSERT_TRUE(buttons->run);
  // The mean of the first steps has to lie above 0.2 but below 4, half the run speed, which shows
  // a gradual start and not a jump to 8.
  const float early = glm::length(Velocity(5));
  EXPECT_GT(early, 0.2f);
  EXPECT_LT(early, 0.5f * kRun);
  Step(100);
  ExpectVelocity(Velocity(20), {0, 0, kRun}, 0.05f);
  // The run follows the character as it turns to the camera's view; the stick plays no part.
  CameraYaw(-90);
  Step(30);
  ExpectVelocity(Velocity(20), {-kRun, 0, 0}, 0.05f);
  keys->ReleaseKey("r");
  // The stop has no ramp, unlike the start: two steps after the release the character stands.
  Step(2);
  ExpectVelocity(Velocity(10), {0, 0, 0}, 1e-4f);
}

TEST_F(MotorTest, ForceToWalkOrCarryingLimitsTheRunToTheWalkingSpeed) {
  struct Case {
    const char* what;
    bool forceToWalk;
    bool cargando;
    float locomotion;
    float expected;
  };
  const Case cases[] = {
      {"full run", false, false, 0, kRun},
      {"full run, running animation", false, false, 2, kRun},
      {"force to walk", true, false, 0, kForward},
      // The running animation adds 10 per second on top of one step's walking speed.
      {"force to walk, running animation", true, false, 2, kForward + 10 * kDt},
      // Picked up after the run button went down: no run at all.
      {"carrying", false, true, 0, 0},
  };
  // The loop calls Correr directly, so the desktop keys are switched off and cannot change the run
  // state in between.
  Phone();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grounded();
    m->forceToWalk = c.forceToWalk;
    // RotarCaminar tells the motor whether the running animation is on. With forceToWalk, 0 keeps
    // the speed at 4 and 2 lets it settle 10 * kDt higher; without it both reach 8.
    animator->SetFloat("RotarCaminar", c.locomotion);
    buttons->Correr(true);
    control->cargando = c.cargando;
    Step(150);
    EXPECT_NEAR(glm::length(Velocity(20)), c.expected, 0.03f);
    buttons->Correr(false);
    control->cargando = false;
    world().DestroyImmediate(&mover->object());
  }
}

TEST_F(MotorTest, CrouchingSlowsWalkingUntilReleased) {
  Grounded();
  joystick->position = {0, 1};
  buttons->crouch = true;
  Step(60);  // the mover lifts a crouching capsule's feet and lets them fall back
  ASSERT_TRUE(mover->isGrounded());
  EXPECT_TRUE(mover->crouch);
  ExpectVelocity(Velocity(20), {0, 0, kForward / motor::kCrouchDivisor});
  // Crouching writes the divided speeds into the motor's stored fields, which the airborne factor
  // does not do. Standing up therefore has to restore them, and the last check expects the full 4
  // again.
  EXPECT_NEAR(m->velocidadLados, kSide / motor::kCrouchDivisor, 1e-5f);
  buttons->crouch = false;
  Step(60);
  ASSERT_TRUE(mover->isGrounded());
  EXPECT_FALSE(mover->crouch);
  ExpectVelocity(Velocity(20), {0, 0, kForward});
}

// The steps decide: with run and crouch on together the character walks at its standing speed
// and stands up, but does not run.
TEST_F(MotorTest, RunAndCrouchTogetherWalkStandingWithoutRunning) {
  Phone();
  Grounded();
  joystick->position = {0, 1};
  buttons->Correr(true);  // crouch refuses the run button, so it goes down first
  buttons->crouch = true;
  Step(2);
  ASSERT_TRUE(buttons->run);
  EXPECT_FALSE(mover->crouch);
  ExpectVelocity(Velocity(20), {0, 0, kForward});
  // The stored run speed is what drops to 0 while the button still reads as down, so buttons->run
  // alone does not mean that the character is running.
  EXPECT_EQ(m->velocidadCorrer, 0);
}

TEST_F(MotorTest, AirborneSpeedsAreScaledForOneStepAtATime) {
  Character({0, 12, 0});
  m->modifierAirControl = 0.5f;
  joystick->position = {0, 1};
  Step(3);
  ASSERT_FALSE(mover->isGrounded());
  // 4 * 0.5 from impulsoAire * 0.5 from modifierAirControl = 1 unit per second.
  ExpectVelocity(Velocity(20), {0, 0, kForward * 0.5f * 0.5f});
  // The air factor never accumulates into the stored speed.
  EXPECT_EQ(m->velocidadAdelante, kForward);
  Step(200);
  ASSERT_TRUE(mover->isGrounded());
  ExpectVelocity(Velocity(20), {0, 0, kForward});
}

TEST_F(MotorTest, AirborneRunUsesTheRunAirFactor) {
  Character({0, 60, 0});
  keys->PressKey("r");
  Step(100);  // the ramp is complete well before landing
  ASSERT_FALSE(mover->isGrounded());
  // 8 * 0.25 = 2. The walking factor of 0.5 would give 4, so a mix-up of the two factors shows.
  // The stick stays at rest, as the run does not need it.
  ExpectVelocity(Velocity(10), {0, 0, kRun * 0.25f}, 0.05f);
}

TEST_F(MotorTest, JumpIsForwardedOnlyWhenGroundedAndGravityIsOn) {
  for (const bool noGravedad : {false, true}) {
    SCOPED_TRACE(noGravedad ? "noGravedad" : "normal");
    Grounded();
    keys->TapKey("space");
    Step();
    ASSERT_TRUE(buttons->jump);
    // Set after the button has registered the jump, so the press itself is valid and what is
    // tested is the motor's refusal to pass it on to the mover.
    m->noGravedad = noGravedad;
    float top = Feet().y;
    // The highest point is kept, because the character may be on its way down or back on the floor
    // by the last step.
    for (int i = 0; i < 30; ++i) {
      Step();
      top = std::max(top, Feet().y);
    }
    if (noGravedad) {
      EXPECT_FALSE(mover->jump);
      EXPECT_NEAR(top, 0, 0.05f);
    } else {
      EXPECT_GT(top, 0.8f);
    }
    world().DestroyImmediate(&mover->object());
  }
}

TEST_F(MotorTest, NoGravedadHoldsTheCharacterStillOnAKinematicBody) {
  Character({0, 5, 0});
  m->noGravedad = true;
  joystick->position = {0, 1};
  Step(30);
  auto* rb = mover->GetComponent<engine::Rigidbody>();
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_FALSE(mover->useGravity);
  EXPECT_NEAR(glm::length(Feet() - Vec3(0, 5, 0)), 0, 1e-4f);
  // Clearing the flag has to hand the body back to the mover: the character falls to the floor,
  // and the stick, still held forward, carries it past z = 1.
  m->noGravedad = false;
  Step(2);
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_TRUE(mover->useGravity);
  Step(100);
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_GT(Feet().z, 1);
}

TEST_F(MotorTest, TheRotationKeepsOnlyItsYaw) {
  Grounded();
  // Tilts the character by 20 degrees about X and 10 about Z besides a yaw of 30; a single step
  // has to bring both tilts back to 0.
  mover->transform().SetRotation(engine::Quat(glm::radians(Vec3(20, 30, 10))));
  Step();
  const Vec3 euler = mover->transform().eulerAngles();
  EXPECT_NEAR(euler.x, 0, 1e-3f);
  EXPECT_NEAR(euler.z, 0, 1e-3f);
}

class ThrowAwayTest : public MotorTest {
 protected:
  void SetUp() override {
    MotorTest::SetUp();
    Grounded();
    // The template's default: 2 units per second for 0.4 s.
    m->throwCurve = engine::AnimationCurve::Constant(0, 1, 2);
    m->timeEvaluateCurve = 0.4f;
    m->modifierCurve = 1;
  }
  // Builds a push with its own constant curve, so the distance is strength * duration: 5 over 0.5
  // s is 2.5 units. The true selects this curve and duration over the motor's defaults set above.
  static ThrowAwayRequest Own(Vec3 direction, float strength, float duration) {
    return {direction, true, engine::AnimationCurve::Constant(0, 1, strength), duration, 1};
  }
};

TEST_F(ThrowAwayTest, PushesAlongTheCurveInsteadOfTheNormalMove) {
  joystick->position = {0, 1};
  Step();
  const Vec3 from = Feet();
  m->ThrowAway(Own({1, 0, 0}, 5, 0.5f));
  EXPECT_TRUE(m->isThrowingAway);
  Step(24);
  EXPECT_TRUE(m->isThrowingAway);
  EXPECT_NEAR(Feet().z, from.z, 1e-3f);  // the stick's move waits
  Step(10);
  EXPECT_FALSE(m->isThrowingAway);
  // Push and stick act on different axes, so the steps walked after the push add to z and leave
  // this x reading at 2.5.
  EXPECT_NEAR(Feet().x - from.x, 5 * 0.5f, 0.05f);
  ExpectVelocity(Velocity(10), {0, 0, kForward});
}

TEST_F(ThrowAwayTest, TheStrengthFollowsTheCurveOverItsKeyTimes) {
  struct Case {
    const char* what;
    ThrowAwayRequest request;
    float distance;
  };
  // A rise from 0 to 6 between key times 2 and 4, played over 1 s: 3 units on average.
  ThrowAwayRequest rising{{0, 0, -1}, true, engine::AnimationCurve::Linear(2, 0, 4, 6), 1, 1};
  ThrowAwayRequest doubled = rising;
  doubled.multiplier = 2;
  // With useOwnCurve false the motor ignores the curve and duration carried here. If it used them,
  // the push would be 50 * 3 = 150 units instead of 2 * 0.4 = 0.8.
  ThrowAwayRequest defaults = Own({0, 0, -1}, 50, 3);
  defaults.useOwnCurve = false;
  const Case cases[] = {
      {"rising curve", rising, 3},
      {"multiplier", doubled, 6},
      {"the motor's defaults", defaults, 2 * 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 from = Feet();
    m->ThrowAway(c.request);
    Step(80);
    EXPECT_FALSE(m->isThrowingAway);
    // Sampled at the end of each frame: at most one frame's worth above the integral.
    EXPECT_NEAR(from.z - Feet().z, c.distance, 0.08f * c.distance);
  }
}

TEST_F(ThrowAwayTest, ANewRequestReplacesARunningOne) {
  m->ThrowAway(Own({1, 0, 0}, 5, 1));
  Step(10);
  const Vec3 from = Feet();
  // The new push replaces the old one and is not added to it. What was left of the first 5 units
  // along x is dropped, and the second runs its full 5 * 0.2 = 1 along z.
  m->ThrowAway(Own({0, 0, 1}, 5, 0.2f));
  Step(30);
  EXPECT_NEAR(Feet().x - from.x, 0, 0.15f);
  EXPECT_NEAR(Feet().z - from.z, 1, 0.15f);
}

TEST_F(ThrowAwayTest, ARefusedRequestLeavesARunningKnockBackAsItWas) {
  struct Case {
    const char* what;
    Vec3 direction;
    bool dead;
    bool haciendo;
    bool cargando;
  };
  const Case cases[] = {
      {"zero direction", {0, 0, 0}, false, false, false},
      {"dead", {0, 0, 1}, true, false, false},
      {"scripted action", {0, 0, 1}, false, true, false},
      {"carrying", {0, 0, 1}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 from = Feet();
    m->ThrowAway(Own({1, 0, 0}, 5, 0.5f));
    Step(5);
    // The flags go up in mid-push and stay up until it is over, so each case shows two things: the
    // new request is refused, and the running push still covers its 5 * 0.5 = 2.5 units.
    health->muerto = c.dead;
    control->haciendo = c.haciendo;
    control->cargando = c.cargando;
    m->ThrowAway(Own(c.direction, 5, 0.5f));
    EXPECT_TRUE(m->isThrowingAway);
    Step(40);
    EXPECT_NEAR(Feet().x - from.x, 2.5f, 0.05f);
    EXPECT_NEAR(Feet().z - from.z, 0, 0.05f);
    // The same hero serves every case, so a flag left on would refuse the next case's first push.
    health->muerto = false;
    control->haciendo = false;
    control->cargando = false;
  }
}

TEST_F(ThrowAwayTest, RefusedWithoutOneRunningNothingMoves) {
  health->muerto = true;
  m->ThrowAway(Own({1, 0, 0}, 5, 0.5f));
  EXPECT_FALSE(m->isThrowingAway);
  ExpectVelocity(Velocity(20), {0, 0, 0}, 1e-4f);
}

TEST_F(ThrowAwayTest, ClearingTheFlagEndsThePush) {
  m->ThrowAway(Own({1, 0, 0}, 5, 1));
  Step(5);
  m->isThrowingAway = false;  // what the controller's reset does
  // One step lets the motor act on the cleared flag. The position is read after it, so a last bit
  // of movement in that step does not count.
  Step();
  const Vec3 from = Feet();
  Step(20);
  EXPECT_NEAR(Feet().x - from.x, 0, 1e-4f);
}

TEST_F(ThrowAwayTest, AZeroDurationPlaysTheCurveEndOnce) {
  const Vec3 from = Feet();
  // The curve starts at 0 and ends at 5, so movement proves that the end value was used. With no
  // duration to spread it over, it applies for one step: 5 * kDt units.
  m->ThrowAway({{1, 0, 0}, true, engine::AnimationCurve::Linear(0, 0, 1, 5), 0, 1});
  Step(10);
  EXPECT_FALSE(m->isThrowingAway);
  EXPECT_NEAR(Feet().x - from.x, 5 * kDt, 1e-3f);
}

// The whole path: a finger on the touch area moves the stick, and the stick the character.
class MotorTouchTest : public test::TouchFixture {};

TEST_F(MotorTouchTest, AFingerDraggedToTheRimWalksTheCharacterAlongTheView) {
  engine::RegisterPhysicsTypes();
  // A physics step as long as a frame gives one step per frame, which the speed check relies on
  // when it divides by 30 * kDt.
  ctx.clock().SetFixedDeltaTime(test::kDt);
  Load({.phone = true});
  engine::World& world = ctx.world();
  {
    engine::World::Construction construction(world);
    engine::Object* floor = world.CreateObject("floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  }
  engine::Object* camera = world.CreateObject("camera");
  // The view points along +X while the hero starts facing +Z, so a drag up the screen has to show
  // on x and leave z unchanged.
  camera->transform().SetRotation(engine::AngleAxis(90, engine::kUp));
  const Hero hero = BuildHero(world, {0, 0, 0});
  scene->game->jugador = engine::Ref<engine::Object>(&hero.m->object());
  scene->game->MainCamara = engine::Ref<engine::Transform>(&camera->transform());
  Frames(5);
  ASSERT_TRUE(hero.mover->isGrounded());
  Drag(0, {0, 0}, {0, 300});  // beyond the rim, straight up the screen
  ASSERT_NEAR(stick->position.y, 1, 1e-4f);
  Frames(1);
  const Vec3 from = hero.mover->transform().position();
  Frames(30);
  const Vec3 moved = hero.mover->transform().position() - from;
  EXPECT_NEAR(moved.x / (30 * test::kDt), kForward, 0.02f);
  EXPECT_NEAR(moved.z, 0, 1e-3f);
  script.TouchEnd(0);
  // The release has to reach the stick and then the motor before the resting position is read.
  Frames(2);
  const Vec3 still = hero.mover->transform().position();
  Frames(10);
  EXPECT_NEAR(glm::length(hero.mover->transform().position() - still), 0, 1e-4f);
}

// Online, each client runs its own character; the copies of the others' are moved by replication.
TEST(MotorOnlineTest, ACopyOfAnotherClientsCharacterLosesItsPhysicalMovement) {
  test::NetClients net;
  test::NetClient& a = net.Seat("a");
  test::NetClient& b = net.Seat("b");
  for (test::NetClient* client : {&a, &b}) {
    engine::ContextScope scope(client->ctx);
    engine::RegisterPhysicsTypes();
    engine::Registry::Global().Register<motor>();
    SaveLoad::multijugador = true;
    engine::Object* hero = client->ctx.world().CreateTemplate("Hero");
    hero->AddComponent<engine::net::NetworkView>();
    hero->AddComponent<engine::CapsuleCollider>()->center = {0, 1, 0};
    hero->AddComponent<engine::Rigidbody>();
    auto* mover = hero->AddComponent<engine::CharacterMover>();
    auto* m = hero->AddComponent<motor>();
    m->baseCharacterController = engine::Ref<engine::CharacterMover>(mover);
    m->characterMovement = engine::Ref<engine::CharacterMover>(mover);
    m->velocidadAdelante = kForward;
    // Each client needs a template of this name in its own registry: a spawns its character from
    // it, and b builds the copy from it.
    engine::AssetRegistry::Of(client->ctx).AddTemplate(hero);
  }
  const int32_t viewId = net.Spawn(a, "Hero", {0, 5, 0});
  ASSERT_NE(viewId, 0);
  net.Run(200);
  struct Expect {
    test::NetClient* client;
    bool physical;
  };
  // Client a spawned the character and owns it, so its physical parts stay; b holds the replicated
  // copy.
  for (const Expect e : {Expect{&a, true}, Expect{&b, false}}) {
    SCOPED_TRACE(e.client->ctx.name());
    engine::ContextScope scope(e.client->ctx);
    engine::net::NetworkView* view = e.client->View(viewId);
    ASSERT_NE(view, nullptr);
    const engine::Object& hero = view->object();
    EXPECT_EQ(hero.GetComponent<engine::CharacterMover>() != nullptr, e.physical);
    EXPECT_EQ(hero.GetComponent<engine::Rigidbody>() != nullptr, e.physical);
    // The collider stays on both sides. As a trigger, the copy's can still be detected but no
    // longer blocks or pushes other bodies.
    EXPECT_EQ(hero.GetComponent<engine::CapsuleCollider>()->isTrigger, !e.physical);
    // The motor component itself stays on the copy; the mover and the rigid body are what it
    // loses.
    const motor* m = hero.GetComponent<motor>();
    ASSERT_NE(m, nullptr);
    // The owner's character falls under its mover; the copy stays where replication put it.
    EXPECT_EQ(hero.transform().position().y < 5, e.physical);
  }
}

}  // namespace
}  // namespace cumbre
