// Ledges on the male character template in a map scene with the real touch controls: the
// character walks at a wall, jumps, and its probes find the ledge along the wall's top; the stick
// then climbs or lets go. Real physics throughout, the clock stepped by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "camera/OrbitRig.h"
#include "camera/RigCameraControl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "player/Posicionar.h"
#include "player/SetPos.h"
#include "player/climb.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/ledge.h"
#include "player/motor.h"
#include "tests/fixtures/player/Course.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"
#include "tests/support/JournalRecords.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

// Hanging, the character's origin is this far below the wall's top and this far before its face.
constexpr float kHangBelowTop = 1.95f;
constexpr float kHangBeforeFace = 0.4f;
constexpr float kWallTop = 2.5f;
constexpr float kLedgeBand = 0.5f;
constexpr float kWallDepth = 2;
constexpr float kLedgeHalfWidth = 1.5f;

class ClimbTest : public TouchFixture {
 protected:
  void Start() {
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [this](MapScene& s, engine::World& w) {
      s.game->posicionar = w.CreateObject("Align")->AddComponent<Posicionar>();
      s.game->mt = w.CreateObject("Metodos")->AddComponent<Metodos>();
      camera = MainCamera(w, {0, 1.6f, -4});
      s.game->MainCamara = &camera->transform();
      auto* rigControl = w.CreateObject("Rig Control")->AddComponent<RigCameraControl>();
      rigControl->rig = w.CreateObject("Rig")->AddComponent<OrbitRig>();
      s.game->rigCameraControl = rigControl;
    });
    Build({.phone = true}, std::move(options));
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    climber = character->GetComponent<climb>();
    glide = character->GetComponent<SetPos>();
    mover = character->GetComponent<engine::CharacterMover>();
    ASSERT_NE(climber, nullptr);
    ASSERT_NE(glide, nullptr);
    Frames(20);
    ASSERT_TRUE(mover->isGrounded());
    spawn = Position();
  }

  // A wall across +Z whose face is `ahead` in front of the character, `top` high; its upper band
  // is the ledge (tagged, with a `ledge` unless `withLedge` is false).
  ledge* AddWall(float ahead, float top = kWallTop, bool withLedge = true) {
    engine::World& w = ctx.world();
    engine::World::Construction construction(w);
    face = spawn.z + ahead;
    const float lower = top - kLedgeBand;
    Box(w, "Wall", {spawn.x, lower / 2, face + kWallDepth / 2}, {4, lower, kWallDepth});
    // The ledge's origin is where a hanging character stands; its box sits on the wall's top.
    const Vec3 hang{spawn.x, top - kHangBelowTop, face - kHangBeforeFace};
    engine::BoxCollider* band = Box(w, "Ledge", hang, {4, kLedgeBand, kWallDepth}, 0, "ledge");
    band->center = {0, kHangBelowTop - kLedgeBand / 2, kHangBeforeFace + kWallDepth / 2};
    if (!withLedge) return nullptr;
    auto* edge = band->object().AddComponent<ledge>();
    edge->LimitSidePos = kLedgeHalfWidth;
    edge->pos = &w.CreateObject("Grab", &band->object())->transform();
    return edge;
  }
  Vec3 HangPoint(float x) const { return {x, kWallTop - kHangBelowTop, face - kHangBeforeFace}; }

  // Walks into the wall and jumps; true once the character hangs.
  bool JumpAtTheWall(int limit = 120) {
    Drag(0, {0, 0}, kStickForward);
    Frames(30);
    buttons->Saltar();
    for (int i = 0; i < limit && !climber->isOnLedge; ++i) ctx.Step(kDt);
    return climber->isOnLedge;
  }
  void Release(int finger = 0) {
    script.TouchEnd(finger);
    Frames(1);
  }
  // A wall 1.2 ahead, jumped at with the stick held and the stick then let go: whether the
  // character hangs on its ledge.
  bool HangOnAWall() {
    AddWall(1.2f);
    const bool hanging = JumpAtTheWall();
    Release();
    return hanging;
  }
  void Stick(Vec2 at) { Drag(1, {0, 0}, at); }
  bool InState(const char* state) const {
    return control->anim->GetCurrentStateInfo(0).IsName(state);
  }
  Vec3 Position() const { return character->transform().position(); }
  int Records(const std::string& what) const {
    int n = 0;
    for (const nlohmann::json& r : journal) {
      if (r.value("kind", "") == "player" && r.value("what", "") == what) ++n;
    }
    return n;
  }

  static constexpr Vec2 kStickForward{0, 80};
  static constexpr Vec2 kStickBack{0, -80};

  inputMobile* buttons = nullptr;
  engine::Camera* camera = nullptr;
  engine::Object* character = nullptr;
  controlador* control = nullptr;
  climb* climber = nullptr;
  SetPos* glide = nullptr;
  engine::CharacterMover* mover = nullptr;
  Vec3 spawn{0};
  float face = 0;
  JournalRecords journal{ctx.journal()};
};

TEST_F(ClimbTest, AJumpAtTheWallGrabsTheLedgeAndHangsAtItsGrabPoint) {
  Start();
  ASSERT_TRUE(HangOnAWall());
  EXPECT_TRUE(buttons->block);
  EXPECT_TRUE(control->motor->noGravedad);
  EXPECT_TRUE(control->haciendo);
  EXPECT_EQ(Records("grab"), 1);
  Frames(60);
  EXPECT_TRUE(InState("Colgar"));
  EXPECT_FALSE(glide->enabled());
  EXPECT_TRUE(glide->arrived());
  testsupport::ExpectNear(Position(), HangPoint(spawn.x), 0.05f);
  testsupport::ExpectNear(climber->pointerPos, HangPoint(spawn.x), 1e-4f);
  EXPECT_NEAR(climber->pointerAngle.y, 0, 1e-3f);
  // Still hanging: gravity stays off with no input.
  Frames(120);
  EXPECT_TRUE(climber->isOnLedge);
  testsupport::ExpectNear(Position(), HangPoint(spawn.x), 0.05f);
}

TEST_F(ClimbTest, TooNearTheGroundNothingIsGrabbed) {
  Start();
  // A low wall: its ledge band is in reach of the probe while the ground is too.
  AddWall(1.2f, 1.8f);
  EXPECT_FALSE(JumpAtTheWall(90));
  EXPECT_EQ(Records("grab"), 0);
}

TEST_F(ClimbTest, TheStickForwardClimbsOntoTheTop) {
  Start();
  AddWall(1.2f);
  // A character whose root motion is off: the climb switches it on, and off again after.
  control->useRootPosition = false;
  ASSERT_TRUE(JumpAtTheWall());
  Release();
  Frames(40);
  Stick(kStickForward);
  Frames(6);
  Release(1);
  EXPECT_TRUE(InState("SubirCornisa"));
  EXPECT_TRUE(control->useRootPosition);
  EXPECT_EQ(Records("climb up"), 1);
  Frames(90);
  EXPECT_FALSE(climber->isOnLedge);
  EXPECT_FALSE(control->haciendo);
  EXPECT_FALSE(control->motor->noGravedad);
  EXPECT_FALSE(buttons->block);
  EXPECT_FALSE(control->useRootPosition);
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_NEAR(Position().y, kWallTop, 0.1f);
  EXPECT_GT(Position().z, face);
}

// Letting go, and what counts as letting go: a jump only after the first half second, the stick
// only below -0.4; detection stays off until the character has landed.
struct LetGoCase {
  const char* name;
  bool jump;
  float afterSeconds;
  bool drops;
};

class ClimbLetGoTest : public ClimbTest, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(ClimbLetGoTest, LetsGoOnlyWhenAskedAndGrabsNothingUntilLanded) {
  const LetGoCase& c = GetParam();
  Start();
  ASSERT_TRUE(HangOnAWall());
  Frames(static_cast<int>(c.afterSeconds / kDt));
  if (c.jump) {
    buttons->Saltar();
  } else {
    Stick(kStickBack);
  }
  Frames(2);
  EXPECT_EQ(climber->Drop, c.drops);
  EXPECT_EQ(Records("drop"), c.drops ? 1 : 0);
  EXPECT_EQ(climber->isOnLedge, !c.drops);
  if (!c.drops) return;
  EXPECT_FALSE(control->motor->noGravedad);
  EXPECT_FALSE(control->haciendo);
  // Falling past the ledge: no new grab on the way down.
  for (int i = 0; i < 120 && !mover->isGrounded(); ++i) {
    ctx.Step(kDt);
    EXPECT_FALSE(climber->isOnLedge);
  }
  EXPECT_TRUE(mover->isGrounded());
  Frames(2);
  EXPECT_FALSE(climber->Drop);
  EXPECT_EQ(Records("grab"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClimbLetGoTest,
                         ::testing::Values(LetGoCase{"StickBack", false, 0.6f, true},
                                           LetGoCase{"JumpWithinTheGrace", true, 0.2f, false},
                                           LetGoCase{"JumpAfterTheGrace", true, 0.7f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stick's thresholds while hanging: 0.3 forward climbs, -0.4 back holds, below it lets go.
struct StickCase {
  const char* name;
  float pixels;  // of the stick's travel of 100
  bool climbs;
  bool drops;
};

class ClimbStickTest : public ClimbTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(ClimbStickTest, TheStickDecidesBetweenClimbingHoldingAndLettingGo) {
  const StickCase& c = GetParam();
  Start();
  ASSERT_TRUE(HangOnAWall());
  Frames(40);
  Stick({0, c.pixels});
  ASSERT_NEAR(stick->position.y, c.pixels / 100, 1e-6f);
  Frames(3);
  EXPECT_EQ(Records("climb up"), c.climbs ? 1 : 0);
  EXPECT_EQ(Records("drop"), c.drops ? 1 : 0);
  EXPECT_EQ(climber->Drop, c.drops);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClimbStickTest,
                         ::testing::Values(StickCase{"ForwardAtTheThreshold", 30, true, false},
                                           StickCase{"ForwardShortOfIt", 29, false, false},
                                           StickCase{"BackAtTheThreshold", -40, false, false},
                                           StickCase{"BackPastIt", -41, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClimbTest, ALedgeGrabbedAgainAfterLanding) {
  Start();
  ASSERT_TRUE(HangOnAWall());
  Frames(40);
  Stick(kStickBack);
  Frames(90);
  Release(1);
  ASSERT_TRUE(mover->isGrounded());
  ASSERT_TRUE(JumpAtTheWall());
  EXPECT_EQ(Records("grab"), 2);
}

// A tagged object without a ledge is reported once; it is not grabbed and climbing stays on.
TEST_F(ClimbTest, ATaggedObjectWithoutALedgeIsReportedOnceAndLeavesClimbingOn) {
  Start();
  AddWall(1.2f, kWallTop, false);
  engine::log::Capture log;
  EXPECT_FALSE(JumpAtTheWall(90));
  Release();
  Frames(60);
  EXPECT_FALSE(JumpAtTheWall(90));
  EXPECT_EQ(log.Count("'Male': 'Ledge' is tagged 'ledge' for climbing but has no ledge; it cannot "
                      "be grabbed"),
            1u);
  EXPECT_FALSE(climber->isOnLedge);
  // A proper ledge elsewhere is still grabbed.
  Release();
  Frames(60);
  engine::Object* bare = ctx.world().Find("Ledge");
  ASSERT_NE(bare, nullptr);
  {
    engine::World::Construction construction(ctx.world());
    auto* edge = bare->AddComponent<ledge>();
    edge->LimitSidePos = kLedgeHalfWidth;
    edge->pos = &ctx.world().CreateObject("Grab", bare)->transform();
  }
  EXPECT_TRUE(JumpAtTheWall());
}

}  // namespace
}  // namespace cumbre::test
