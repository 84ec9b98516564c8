// The alignment routines on a real character: a capsule moved by the character mover on a floor,
// with an animator, the controller and the motor, in a map scene whose local player it is.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "player/Posicionar.h"
#include "player/controlador.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {
namespace {

using engine::Vec2;
using engine::Vec3;

// Drives the alignment routines of Posicionar on a simulated hero, one fixed step of a sixtieth of
// a second at a time. The fixture builds the floor, the hero, the stick and the target spot in one
// context and registers the hero as the game's local player. An alignment test settles the hero,
// places the spot, hands it over with Parametros and then starts a routine; the start calls take
// no spot, so Parametros has to come first. Progress is read from listo and the hero's transform,
// and clearing seguir releases a glide that would otherwise go on following.
constexpr float kFrameStep = 1.0f / 60;
const Vec3 kFeet{0, 0, 0};

// The parameters are those the routines and the controller write, such as forceToStand and
// RotarCaminar. The state Giro carries the "root" tag and a turn, which the root motion test
// plays; Reposo has neither.
constexpr const char* kWalkController = R"({
  "name": "Hero",
  "parameters": [{"name": "RotarCaminar", "type": "float"},
                 {"name": "vertical", "type": "float"},
                 {"name": "horizontal", "type": "float"},
                 {"name": "forceToStand", "type": "bool"}],
  "layers": [{"name": "Base", "states": [{"name": "Reposo", "loop": true},
                                         {"name": "Giro", "tag": "root", "loop": true,
                                          "rootMotion": {"turnRate": 90}}]}]})";

// Leaves the height out, so a spot above the floor can still count as reached: (1, 0.4, 1.5) and
// (1, 0, 1.5) are 0 apart.
float Horizontal(Vec3 a, Vec3 b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

class PosicionarTest : public ::testing::Test {
 protected:
  PosicionarTest() : scope(ctx) {
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimTypes();
    scene = std::make_unique<MapScene>(ctx);
    engine::World& world = ctx.world();
    engine::World::Construction construction(world);
    auto* floor = world.CreateObject("Floor")->AddComponent<engine::BoxCollider>();
    floor->size = {100, 1, 100};
    // The box is 1 thick and centred at -0.5, so its top lies at height 0, where the hero's feet
    // start.
    floor->transform().SetPosition({0, -0.5f, 0});
    engine::Object* o = world.CreateObject("Hero");
    o->transform().SetPosition(kFeet);
    auto* capsule = o->AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    // Half of the height 1.8, which puts the bottom of the capsule at the object's origin. A hero
    // standing on the floor therefore reads a height of about 0.
    capsule->center = {0, 0.9f, 0};
    o->AddComponent<engine::Rigidbody>();
    mover = o->AddComponent<engine::CharacterMover>();
    anim = o->AddComponent<engine::Animator>();
    anim->SetController(
        engine::LoadController(nlohmann::json::parse(kWalkController), "Hero.json"));
    control = o->AddComponent<controlador>();
    control->anim = anim;
    body = o->AddComponent<motor>();
    // Both fields of the motor point at the one mover, the same one the tests ask for isGrounded.
    body->baseCharacterController = mover;
    body->characterMovement = mover;
    control->motor = body;
    // The alignment acts on the character registered here; with this field empty the routines
    // leave the hero where it is.
    scene->game->jugador = o;
    align = world.CreateObject("Align")->AddComponent<Posicionar>();
    scene->game->posicionar = align;
    joystick = world.CreateObject("Stick")->AddComponent<myJoystick>();
    scene->game->joystick = joystick;
    target = &world.CreateObject("Spot")->transform();
  }

  // Lets the mover find the floor before a routine starts, so the heights and distances measured
  // later hold no leftover drop.
  void Settle() {
    Frames(10);
    ASSERT_TRUE(mover->isGrounded());
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) ctx.Step(kFrameStep);
  }
  // Frames until `done` holds, at most `limit` of them; the number of frames stepped.
  template <class F>
  int FramesUntil(F done, int limit) {
    // The condition is tested before the first step, so 0 means it held already. Running out
    // returns the limit itself, which is why callers compare the result with a smaller bound or a
    // time.
    int frames = 0;
    while (!done() && frames < limit) {
      ctx.Step(kFrameStep);
      ++frames;
    }
    return frames;
  }
  Vec3 Position() const { return control->transform().position(); }
  float Yaw() const { return control->transform().eulerAngles().y; }
  // The first argument is the stick lock, left off here; the tests vary the turning and the use of
  // the spot's height.
  void Glide(bool conRotacion = false, bool useVectorY = false) {
    align->AjustarSeguir(false, conRotacion, false, useVectorY, "", 1);
  }

  // Members are destroyed in reverse order, so the scene goes first, then the scope, and the
  // context they both use goes last. The pointers below refer to objects created in the context's
  // world and own nothing.
  engine::Context ctx;
  engine::ContextScope scope;
  std::unique_ptr<MapScene> scene;
  engine::CharacterMover* mover = nullptr;
  engine::Animator* anim = nullptr;
  controlador* control = nullptr;
  motor* body = nullptr;
  Posicionar* align = nullptr;
  myJoystick* joystick = nullptr;
  engine::Transform* target = nullptr;
};

TEST_F(PosicionarTest, TheVaultsGlideReachesTheSpotAndFollowsItUntilReleased) {
  Settle();
  target->SetPosition({0.3f, 0, 2});
  align->Parametros(target, 0.5f, {0, 0}, 0);
  Glide();
  // These three are read before any frame has run: the start call itself marks the character busy,
  // forces it to stand and takes back readiness.
  EXPECT_TRUE(control->haciendo);
  EXPECT_TRUE(anim->GetBool("forceToStand"));
  EXPECT_FALSE(align->listo);
  const int frames = FramesUntil([&] { return align->listo; }, 240);
  // The limit above is 240 frames, but fewer than 120, two seconds, are accepted. That tells an
  // arrival from the readiness a glide also reports when its time is up.
  EXPECT_LT(frames, 120);
  EXPECT_LT(Horizontal(Position(), target->position()), Posicionar::kGlideArrived + 0.02f);
  EXPECT_NEAR(Position().y, 0, 0.05f);
  // The spot moves: the glide keeps following it.
  target->SetPosition({0.3f, 0, 3});
  Frames(90);
  EXPECT_LT(Horizontal(Position(), target->position()), 0.05f);
  align->seguir = false;
  // Gives the running glide frames in which to see the cleared flag before the resting position is
  // sampled.
  Frames(2);
  const Vec3 released = Position();
  // The spot jumps 2.7 to the side, so a glide still following would break the millimetre bound
  // below.
  target->SetPosition({3, 0, 3});
  Frames(30);
  EXPECT_LT(glm::distance(Position(), released), 1e-3f);
}

TEST_F(PosicionarTest, TheGlideMovesByItsOwnStepsSoOtherMovementIsKept) {
  Settle();
  target->SetPosition({0, 0, 4});
  align->Parametros(target, 0.5f, {0, 0}, 0);
  Glide();
  Frames(3);
  // Pushes the hero 1 sideways in the middle of the glide, whose own path stays at x = 0. A glide
  // that wrote absolute positions would pull x back to 0; one that adds steps ends at x = 1 and
  // still reaches z = 4.
  mover->Move({1, 0, 0});
  Frames(150);
  EXPECT_NEAR(Position().x, 1, 0.02f);
  EXPECT_NEAR(Position().z, 4, 0.1f);
  align->seguir = false;
}

TEST_F(PosicionarTest, AGlideThatNeverArrivesStillReportsReadyAfterTwoSeconds) {
  Settle();
  target->SetPosition({0, 0, 5});
  align->Parametros(target, 0.5f, {0, 0}, 0);
  Glide();
  int frames = 0;
  while (!align->listo && frames < 300) {
    // The spot runs away by 1 each frame, 60 a second, so it can't be caught. It has to move
    // before every step, hence a loop of its own instead of FramesUntil.
    target->SetPosition(target->position() + Vec3(0, 0, 1));
    ctx.Step(kFrameStep);
    ++frames;
  }
  EXPECT_NEAR(frames * kFrameStep, Posicionar::kGlideGiveUp, 2 * kFrameStep);
  // Ready doesn't mean released: after the time is up the glide still follows, and five more
  // frames must move the hero by over 0.1.
  EXPECT_TRUE(align->seguir);
  const Vec3 before = Position();
  Frames(5);
  EXPECT_GT(glm::distance(Position(), before), 0.1f);
  align->seguir = false;
}

TEST_F(PosicionarTest, AVerticalGlideSwitchesGravityOffAndRises) {
  Settle();
  target->SetPosition({0, 1.5f, 1});
  align->Parametros(target, 1, {0, 0}, 0);
  Glide(false, true);
  // Gravity has to be off from the start call on, or it would work against the rise to 1.5.
  EXPECT_TRUE(body->noGravedad);
  FramesUntil([&] { return align->listo; }, 180);
  Frames(10);
  EXPECT_NEAR(Position().y, 1.5f, 0.1f);
  align->seguir = false;
}

TEST_F(PosicionarTest, AGlideWithTurningEndsOnTheHeading) {
  Settle();
  target->SetPosition({0, 0, 1});
  align->Parametros(target, 0.5f, {0, 90}, 0.5f);
  Glide(true);
  // Waits a fixed 2.5 seconds instead of for listo, so the check on the heading doesn't depend on
  // what readiness waits for.
  Frames(150);
  EXPECT_NEAR(Yaw(), 90, 0.5f);
  align->seguir = false;
}

TEST_F(PosicionarTest, TheWalkArrivesAnimatingTheWalkAndKeepsItsHeight) {
  Settle();
  // The spot floats 0.4 above the floor. The walk has to reach it in the plane and leave the
  // height alone, as the last check shows.
  target->SetPosition({1, 0.4f, 1.5f});
  align->Parametros(target, 0.4f, {0, 0}, 0);
  align->AjustarPosicion(false);
  EXPECT_TRUE(control->haciendo);
  // Few enough frames that the walk is still under way when its animation parameters are read.
  Frames(5);
  EXPECT_GT(anim->GetFloat("RotarCaminar"), 0);
  EXPECT_GT(anim->GetFloat("vertical"), 0);
  const int frames = FramesUntil([&] { return align->listo; }, 400);
  EXPECT_LT(frames * kFrameStep, Posicionar::kWalkGiveUp);
  EXPECT_LT(Horizontal(Position(), target->position()), Posicionar::kWalkArrived + 0.01f);
  EXPECT_NEAR(Position().y, 0, 0.05f);
}

TEST_F(PosicionarTest, TheWalkGivesUpAfterThreeSeconds) {
  Settle();
  target->SetPosition({0, 0, 2});
  // Slow enough that the progress does not reach the moving spot within the time.
  align->Parametros(target, 0.2f, {0, 0}, 0);
  align->AjustarPosicion(false);
  int frames = 0;
  while (!align->listo && frames < 400) {
    // Half a unit each frame is 30 a second, far beyond what the walk covers, so time alone can
    // end it.
    target->SetPosition(target->position() + Vec3(0, 0, 0.5f));
    ctx.Step(kFrameStep);
    ++frames;
  }
  EXPECT_NEAR(frames * kFrameStep, Posicionar::kWalkGiveUp, 2 * kFrameStep);
}

// A wall between the character and the spot: the walk measures where the character really is,
// so it does not arrive, and gives up after three seconds before the wall.
TEST_F(PosicionarTest, ABlockedWalkDoesNotArriveAndGivesUp) {
  Settle();
  {
    // The inner block ends the construction before the walk starts and the next frame is stepped.
    engine::World::Construction construction(ctx.world());
    auto* wall = ctx.world().CreateObject("Wall")->AddComponent<engine::BoxCollider>();
    wall->size = {4, 2, 0.2f};
    // The wall fills z from 0.9 to 1.1, x from -2 to 2 and heights from 0 to 2, taller than the
    // capsule. With a radius of 0.4 the hero's centre stops near z = 0.5.
    wall->transform().SetPosition({0, 1, 1});
  }
  target->SetPosition({0, 0, 2});
  align->Parametros(target, 2, {0, 0}, 0);
  align->AjustarPosicion(false);
  const int frames = FramesUntil([&] { return align->listo; }, 400);
  EXPECT_NEAR(frames * kFrameStep, Posicionar::kWalkGiveUp, 2 * kFrameStep);
  EXPECT_LT(Position().z, 1);
}

TEST_F(PosicionarTest, TheFollowTurnsTheShortWayRound) {
  Settle();
  control->transform().SetEulerAngles({0, 10, 0});
  // The spot is where the hero already stands, which leaves the turn as the sole thing to do.
  target->SetPosition(Position());
  align->Parametros(target, 0.5f, {0, 350}, 0.5f);
  align->AjustarSeguirCamino(false);
  for (int i = 0; i < 90; ++i) {
    ctx.Step(kFrameStep);
    // From 10 to 350 the short way is 20 degrees through 0, so the heading stays within 10 of 0,
    // plus a small margin. The long way would pass 180 and fail in the frames between.
    EXPECT_LT(std::abs(engine::DeltaAngle(Yaw(), 0)), 10.5f) << "frame " << i;
  }
  EXPECT_NEAR(engine::DeltaAngle(Yaw(), 350), 0, 0.5f);
  align->seguir = false;
}

TEST_F(PosicionarTest, ANewAlignmentReplacesTheRunningOne) {
  Settle();
  target->SetPosition({0, 0, 3});
  align->Parametros(target, 0.2f, {0, 0}, 0);
  Glide();
  Frames(2);
  // Starts the walk while the glide still runs, without clearing seguir first; the new start has
  // to end the old routine itself.
  align->AjustarPosicion(false);
  EXPECT_FALSE(align->listo);
  FramesUntil([&] { return align->listo; }, 400);
  // The walk ended; no glide is left behind to go on moving the character.
  Frames(2);
  const Vec3 done = Position();
  target->SetPosition({2, 0, 3});
  Frames(30);
  EXPECT_LT(Horizontal(Position(), done), 1e-3f);
}

// Each alignment locks the stick only when asked to.
TEST_F(PosicionarTest, AnAlignmentLocksTheStickOnlyWhenAsked) {
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; it gives routines
    // with different argument lists one shape.
    void (*start)(Posicionar&, bool lock);
  };
  const Row rows[] = {
      {"walk", [](Posicionar& a, bool lock) { a.AjustarPosicion(lock); }},
      {"follow", [](Posicionar& a, bool lock) { a.AjustarSeguirCamino(lock); }},
      {"glide",
       [](Posicionar& a, bool lock) { a.AjustarSeguir(lock, false, false, false, "", 1); }},
  };
  Settle();
  target->SetPosition({0, 0, 1});
  align->Parametros(target, 0.5f, {0, 0}, 0);
  for (const Row& row : rows) {
    for (const bool lock : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.name << " lock " << lock);
      // Undoes the lock of the pass before, so the flag read below comes from this start alone.
      joystick->Unlock();
      row.start(*align, lock);
      EXPECT_EQ(joystick->bloqueado, lock);
      align->seguir = false;
      Frames(2);
    }
  }
}

// In a state tagged "root" the controller applies the animation's root motion, and its turn only
// with conRotacion.
TEST_F(PosicionarTest, RootMotionTurnsTheCharacterOnlyWithConRotacion) {
  Settle();
  // Keeps the animator from applying the root motion itself, so the turn measured can come from
  // the controller alone.
  anim->applyRootMotion = false;
  control->useRootPosition = true;
  for (const bool conRotacion : {false, true}) {
    SCOPED_TRACE(conRotacion);
    control->transform().SetEulerAngles({0, 0, 0});
    anim->Play("Giro");
    control->conRotacion = conRotacion;
    Frames(30);
    // Compares two truth values, so one line checks both passes: a turn of over 20 degrees must be
    // there with conRotacion and missing without it.
    EXPECT_EQ(std::abs(engine::DeltaAngle(Yaw(), 0)) > 20, conRotacion) << Yaw();
  }
}

TEST_F(PosicionarTest, WithoutALocalCharacterNothingHappens) {
  Settle();
  // The hero stays in the world and the fixture still points at it, so its position can be read
  // although the game has no local player.
  scene->game->jugador = {};
  target->SetPosition({0, 0, 2});
  align->Parametros(target, 0.5f, {0, 0}, 0);
  Glide();
  align->AjustarPosicion(false);
  Frames(30);
  EXPECT_LT(Horizontal(Position(), kFeet), 1e-3f);
}

}  // namespace
}  // namespace cumbre::test
