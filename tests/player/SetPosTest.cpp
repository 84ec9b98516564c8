// The per-character glide (SetPos) on the male character template on a floor, real physics,
// the clock stepped by hand; the ledge's grab point and the fall watch beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "player/SetPos.h"
#include "player/controlador.h"
#include "player/falling.h"
#include "player/ledge.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "tests/fixtures/player/Course.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

class SetPosTest : public TouchFixture {
 protected:
  void Start() {
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [](MapScene&, engine::World&) {});
    Build({.phone = true}, std::move(options));
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    glide = character->GetComponent<SetPos>();
    ASSERT_NE(glide, nullptr);
    Frames(20);
    spawn = Position();
  }
  Vec3 Position() const { return character->transform().position(); }
  float Yaw() const { return character->transform().eulerAngles().y; }
  static ParametrosPos Record(Vec3 target, bool useRot = false, float angle = 0,
                              bool clone = false) {
    return {typeMove::rigibody, target, 2, 2, useRot, true, false, {0, angle}, clone};
  }
  // Frames until the glide has ended; -1 past `limit`.
  int FramesToEnd(int limit) { return FramesToEndOf(*glide, limit); }
  int FramesToEndOf(const SetPos& which, int limit) {
    for (int i = 0; i < limit; ++i) {
      ctx.Step(kDt);
      if (!which.enabled()) return i + 1;
    }
    return -1;
  }

  inputMobile* buttons = nullptr;
  engine::Object* character = nullptr;
  controlador* control = nullptr;
  SetPos* glide = nullptr;
  Vec3 spawn{0};
};

TEST_F(SetPosTest, WithoutTheTurnItEndsOnceThePositionStepsAreApplied) {
  Start();
  const float yaw = Yaw();
  const Vec3 target = spawn + Vec3(0.5f, 0, 1);
  glide->SetParameterAndStart(Record(target));
  EXPECT_TRUE(control->haciendo);
  EXPECT_TRUE(stick->bloqueado);
  const int frames = FramesToEnd(120);
  // Half a second of progress at 2 per second, a frame to begin and the last steps to apply.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 42);
  EXPECT_TRUE(glide->arrived());
  testsupport::ExpectNear(Position(), {target.x, spawn.y, target.z}, 0.02f);
  EXPECT_NEAR(Yaw(), yaw, 0.01f);
  // What the glide set stays for its caller.
  EXPECT_TRUE(control->haciendo);
  EXPECT_TRUE(control->anim->GetBool(controlador::kForceToStand));
}

TEST_F(SetPosTest, TheTurnArrivesAtTheHeadingTheShortWay) {
  Start();
  glide->SetParameterAndStart(Record(spawn + Vec3(0, 0, 0.5f), true, -90));
  bool wentTheLongWay = false;
  for (int i = 0; i < 120 && glide->enabled(); ++i) {
    ctx.Step(kDt);
    const float y = Yaw();
    wentTheLongWay = wentTheLongWay || (y > 1 && y < 180);
  }
  EXPECT_FALSE(glide->enabled());
  EXPECT_FALSE(wentTheLongWay);
  EXPECT_NEAR(Yaw(), 270, 0.1f);
}

TEST_F(SetPosTest, AZeroLengthMoveLastsUntilItsProgressReachesOne) {
  Start();
  ParametrosPos record = Record(spawn);
  record.speedPos = 1;
  glide->SetParameterAndStart(record);
  const int frames = FramesToEnd(200);
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 66);
  EXPECT_TRUE(glide->arrived());
  testsupport::ExpectNear(Position(), spawn, 0.01f);
}

// A wall across the way: the character walks into it, does not report arrival and gives up
// after 6 s with the steps applied.
TEST_F(SetPosTest, ABlockedGlideDoesNotArriveAndGivesUpAfterSixSeconds) {
  Start();
  {
    engine::World::Construction construction(ctx.world());
    Box(ctx.world(), "Wall", {spawn.x, 1, spawn.z + 1}, {4, 2, 0.2f});
  }
  glide->SetParameterAndStart(Record(spawn + Vec3(0, 0, 2)));
  Frames(static_cast<int>(5.5f / kDt));
  EXPECT_TRUE(glide->enabled());
  EXPECT_FALSE(glide->arrived());
  const int frames = FramesToEnd(60);
  EXPECT_GT(frames, 0);
  EXPECT_FALSE(glide->arrived());
  EXPECT_LT(Position().z, spawn.z + 1);
  EXPECT_TRUE(glide->valuePos.empty());
}

// A copy's glide moves the copy's transform and leaves the local player's stick, scripted-action
// flags and gravity alone; the stream gets the copy back when it ends.
TEST_F(SetPosTest, ACopysGlideNeverTouchesTheLocalPlayer) {
  Start();
  engine::Object* copy = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    auto& assets = engine::AssetRegistry::Of(ctx);
    copy = ctx.world().Instantiate(*assets.LoadTemplate("assets/templates/Male.json"),
                                   spawn + Vec3(3, 0, 0), engine::kIdentity);
  }
  auto* copyGlide = copy->GetComponent<SetPos>();
  auto* copyControl = copy->GetComponent<controlador>();
  Frames(5);
  const Vec3 from = copy->transform().position();
  copyGlide->SetParameterAndStart(Record(from + Vec3(0, 0, 1), true, 45, true));
  Frames(10);
  EXPECT_FALSE(copyControl->transmitirPos);
  EXPECT_FALSE(copyControl->transmitirRot);
  EXPECT_FALSE(control->haciendo);
  EXPECT_FALSE(copyControl->haciendo);
  EXPECT_FALSE(stick->bloqueado);
  EXPECT_GT(FramesToEndOf(*copyGlide, 120), 0);
  EXPECT_TRUE(copyControl->transmitirPos);
  EXPECT_TRUE(copyControl->transmitirRot);
  EXPECT_FALSE(copyControl->anim->GetBool(controlador::kForceToStand));
  EXPECT_GT(copy->transform().position().z, from.z + 0.9f);
  testsupport::ExpectNear(Position(), spawn, 0.01f);
  EXPECT_FALSE(control->motor->noGravedad);
}

// The grab point is the character's position pulled into the ledge's box, each axis alone.
TEST(LedgeTest, TheGrabPointIsClampedIntoTheBoxAxisByAxis) {
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  engine::World& w = ctx.world();
  engine::World::Construction construction(w);
  engine::Object* edgeObject = w.CreateObject("Edge");
  edgeObject->transform().SetPosition({10, 2, 5});
  edgeObject->transform().SetEulerAngles({0, 90, 0});
  auto* edge = edgeObject->AddComponent<ledge>();
  edge->LimitSidePos = 1;
  edge->LimitSideUpDown = 0.2f;
  edge->LimitDeep = 0.1f;
  edge->pos = &w.CreateObject("Grab", edgeObject)->transform();
  engine::Object* who = w.CreateObject("Player");
  struct Case {
    Vec3 at;
    Vec3 grab;
  };
    for (const Case& c : {Case{{10, 2, 5}, {10, 2, 5}}, Case{{10, 2, 4.5f}, {10, 2, 4.5f}},
                        Case{{10, 2, 9}, {10, 2, 6}}, Case{{10, 2, 1}, {10, 2, 4}},
                        Case{{10, 5, 5}, {10, 2.2f, 5}}, Case{{10, -1, 5}, {10, 1.8f, 5}},
                        Case{{13, 2, 5}, {10.1f, 2, 5}}, Case{{7, 3, 8}, {9.9f, 2.2f, 6}}}) {
    who->transform().SetPosition(c.at);
    engine::Vec2 angles{-1, -1};
    testsupport::ExpectNear(edge->GetPos(who->transform(), angles), c.grab, 1e-4f);
    EXPECT_NEAR(angles.x, 0, 1e-3f);
    EXPECT_NEAR(angles.y, 90, 1e-3f);
  }
}

class FallingTest : public SetPosTest {
 protected:
  falling* Watch() const { return character->GetComponent<falling>(); }
  // Drops the character from `height` above the floor and runs until it lands; whether the
  // fall turned hard on the way, and the lowest air-control factor seen.
  std::pair<bool, float> DropFrom(float height) {
    character->GetComponent<engine::Rigidbody>()->SetPosition(spawn + Vec3(0, height, 0));
    bool hard = false;
    float lowest = 1;
    engine::CharacterMover* mover = character->GetComponent<engine::CharacterMover>();
    Frames(2);
    for (int i = 0; i < 600 && !mover->isGrounded(); ++i) {
      ctx.Step(kDt);
      hard = hard || Watch()->fallingHard;
      lowest = std::min(lowest, control->motor->modifierAirControl);
    }
    return {hard, lowest};
  }
};

TEST_F(FallingTest, OnlyADropOfMoreThanTheLimitIsHardAndLandingGivesControlBack) {
  Start();
  falling* watch = Watch();
  ASSERT_NE(watch, nullptr);
  watch->MinMaxControlAir = {0.1f, 0.3f};
  const auto [shortHard, shortLowest] = DropFrom(watch->maxFallingAmount - 1);
  EXPECT_FALSE(shortHard);
  EXPECT_FLOAT_EQ(shortLowest, 1);
  Frames(5);
  const auto [longHard, longLowest] = DropFrom(watch->maxFallingAmount + 10);
  EXPECT_TRUE(longHard);
  EXPECT_LT(longLowest, 0.5f);
  Frames(2);
  EXPECT_FALSE(watch->fallingHard);
  EXPECT_FLOAT_EQ(control->motor->modifierAirControl, 1);
}

}  // namespace
}  // namespace cumbre::test
