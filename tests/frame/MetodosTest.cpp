// The shared motion utilities: stepwise interpolation, angle wrapping, bearings, ray placement,
// non-repeating picks and the user-interface hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "frame/Metodos.h"
#include "tests/support/VecExpect.h"

namespace cumbre {
namespace {

using engine::Vec2;
using engine::Vec3;

// Progress expectations follow from this frame time: a call with speed 2 adds 2 * 0.05 = 0.1 to
// its progress, one with speed 4 adds 0.2.
constexpr float kMetodosDt = 0.05f;

class MetodosTest : public ::testing::Test {
 protected:
  // One frame, so that the clock's frame time is kMetodosDt.
  MetodosTest() { ctx.Step(kMetodosDt); }

  // The context is declared before the scope that refers to it: members are built in this order
  // and torn down in reverse, so the scope closes while its context still exists.
  engine::Context ctx;
  engine::ContextScope scope{ctx};
};

using testsupport::ExpectNear;

TEST_F(MetodosTest, MoveXZUsesTheProgressBeforeItsStep) {
  const Vec3 from(0, 10, 0), to(4, 20, -8);
  struct Case {
    float t;
    bool useY;
    Vec3 expected;
  };
  const Case cases[] = {
      {-0.5f, false, {0, 10, 0}},  // a negative progress counts as 0
      {0, true, {0, 10, 0}},         {0.25f, false, {1, 10, -2}},  // y stays at from.y
      {0.25f, true, {1, 12.5f, -2}}, {1, false, {4, 10, -8}},
      {1.5f, false, {4, 10, -8}},  // past the end: `to` horizontally
      {1.5f, true, {4, 20, -8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " useY=" << c.useY);
    // Both calls write their progress back through the argument, so each needs its own copy to
    // start from the same value.
    float t = c.t, lerpT = c.t;
    ExpectNear(Metodos::MoveXZ(from, to, 2, t, c.useY), c.expected);
    EXPECT_FLOAT_EQ(t, c.t + 2 * kMetodosDt);  // advanced even when already past the end
    ExpectNear(Metodos::MoveLerp(from, to, 2, lerpT, c.useY), c.expected);
    EXPECT_FLOAT_EQ(lerpT, t);
  }
}

// The axis only acts as a switch. Zero returns the starting angles, while a non-zero one
// interpolates all three Euler angles, not just the one it names: halfway, (350, 0, 10) and (370,
// 90, 30) give (360, 45, 20). The angles are plain numbers here, neither wrapped at 360 nor sent
// the shorter way round.
TEST_F(MetodosTest, RotarInterpolatesEveryAxisUnlessTheAxisIsZero) {
  const Vec3 from(350, 0, 10), to(370, 90, 30);
  struct Case {
    Vec3 axis;
    float t;
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0.5f, from},  // never changes the angle
      {{0, 0, 0}, 2, from},    {{0, 1, 0}, 0.5f, {360, 45, 20}},
      {{0, 1, 0}, 1.5f, to},   {{1, 0, 0}, -1, from},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t);
    float t = c.t, lerpT = c.t;
    ExpectNear(Metodos::Rotar(c.axis, from, to, 4, t), c.expected);
    EXPECT_FLOAT_EQ(t, c.t + 4 * kMetodosDt);  // still advanced with a zero axis
    ExpectNear(Metodos::RotarLerp(c.axis, from, to, 4, lerpT), c.expected);
    EXPECT_FLOAT_EQ(lerpT, t);
  }
}

// Whole turns are added or removed until the angle lies at most 180 from the target, so the result
// can fall outside 0..360. For 350 and target 10 the gap is 340, and one turn off gives -10, a gap
// of 20. The limit itself is allowed: 190 against 10 stays, while 190.5 becomes -169.5.
TEST_F(MetodosTest, FixAngleBringsTheAngleWithinHalfATurnOfTheTarget) {
  struct Case {
    float angle, target, expected;
  };
  const Case cases[] = {
      {350, 10, -10},        {-170, 180, 190}, {10, 350, 370},
      {730, 0, 10},          {-730, 0, -10},   {190, 10, 190},  // exactly half a turn above stays
      {-170, 10, -170},                                         // exactly half a turn below stays
      {190.5f, 10, -169.5f}, {45, 50, 45},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Metodos::FixAngle(c.angle, c.target), c.expected)
        << "FixAngle(" << c.angle << ", " << c.target << ")";
  }
}

// These calls must return at all, which a loop of single turns would not do. Near 1e30
// neighbouring floats are about 7.6e22 apart, so subtracting 360 rounds back to the same number.
// Infinity and NaN have no bearing and come back as NaN, while a huge finite angle still gives a
// finite one.
TEST_F(MetodosTest, AngleHelpersEndForAnglesThatSingleTurnsCannotMove) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(Metodos::FixAngle(inf, 0)));
  EXPECT_TRUE(std::isnan(Metodos::FixAngle(std::nanf(""), 0)));
  // Taking off one turn at a time would never change 1e30 or infinity.
  EXPECT_TRUE(std::isfinite(Metodos::FixAngle(1e30f, 0)));
  float angle = -inf;
  EXPECT_TRUE(std::isnan(Metodos::KeepAngleInside(angle, 0, 360)));
}

// The adding stage runs first, while the angle is below desde, then the subtracting stage, while
// it is above hasta, and nothing is added afterwards. With 90..180, 10 rises to 370 and drops back
// to 10. Callers with a range narrower than a full turn therefore can't assume the result is
// inside it. Both limits count as inside, so 90 and 180 stay.
TEST_F(MetodosTest, KeepAngleInsideAddsThenSubtractsWholeTurns) {
  struct Case {
    float angle, desde, hasta, expected;
  };
  const Case cases[] = {
      {10, 90, 180, 10},  // up to 370 and back down: a narrow range can leave it outside
      {-30, 0, 360, 330}, {725, 0, 360, 5},    {-725, 0, 360, 355},    {100, 90, 180, 100},
      {90, 90, 180, 90},  {180, 90, 180, 180}, {-200, -180, 180, 160},
  };
  for (const Case& c : cases) {
    float angle = c.angle;
    const float result = Metodos::KeepAngleInside(angle, c.desde, c.hasta);
    EXPECT_FLOAT_EQ(result, c.expected)
        << "KeepAngleInside(" << c.angle << ", " << c.desde << ", " << c.hasta << ")";
    EXPECT_FLOAT_EQ(angle, result);  // written back
  }
}

// The bearing is measured in the horizontal plane from the origin's own forward direction: 90 to
// its right, 180 behind, 270 to its left. Height is ignored, so offset (1, 7, 1) still gives 45.
// The origin's yaw is taken off: with yaw -45, an offset at world bearing 45 is seen at 90.
TEST_F(MetodosTest, AnguloIsTheBearingSeenFromTheOrigin) {
  engine::Object* origin = ctx.world().CreateObject("origin");
  origin->transform().SetPosition({5, 0, 5});
  origin->transform().SetLocalScale({3, 0.5f, 2});  // scale plays no part in a bearing
  engine::Object* target = ctx.world().CreateObject("target");
  struct Case {
    float yaw;
    Vec3 targetOffset;
    float expected;
  };
  const Case cases[] = {
      {0, {0, 0, 4}, 0},  {0, {3, 0, 0}, 90},   {0, {0, 0, -2}, 180}, {0, {-1, 0, 0}, 270},
      {0, {1, 7, 1}, 45}, {90, {0, 0, 4}, 270}, {90, {4, 0, 0}, 0},   {-45, {1, 0, 1}, 90},
      {0, {0, 0, 0}, 0},  // the target exactly at the origin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw=" << c.yaw << " offset=" << c.targetOffset.x << ","
                                    << c.targetOffset.y << "," << c.targetOffset.z);
    origin->transform().SetEulerAngles({0, c.yaw, 0});
    // The offset is added to the origin's place at (5, 0, 5), so a bearing worked out from the
    // target's world position alone would not match.
    target->transform().SetPosition(origin->transform().position() + c.targetOffset);
    // The direction passed here points backwards, which would read 180 at yaw 0. The expected
    // values show that a given target takes its place, even when it stands exactly at the origin
    // and the answer is 0.
    const float bearing = Metodos::angulo({0, 0, -1}, origin->transform(), &target->transform());
    EXPECT_NEAR(bearing, c.expected, 1e-3f);
    EXPECT_GE(bearing, 0);
    EXPECT_LE(bearing, 360);
    // Without a target the direction argument is the one seen.
    EXPECT_NEAR(Metodos::angulo(c.targetOffset, origin->transform()), c.expected, 1e-3f);
  }
}

// The result is the point on the surface, not the centre of the object: the wall centred at z = 5
// is met at 4.5, and the nearer box at z = 3 is met at 2.5 once its layer joins the mask. Each
// miss gives (0, 0, 0), which is also the start of the ray here.
TEST_F(MetodosTest, FixPositionFindsTheFirstSolidHitOnTheLayer) {
  engine::PhysicsWorld::Of(ctx);
  auto box = [&](const char* name, Vec3 position, int layer, bool trigger) {
    engine::Object* o = ctx.world().CreateObject(name);
    o->transform().SetPosition(position);
    o->SetLayer(layer);
    // While this guard is alive the component's hooks wait, so isTrigger is already set when the
    // collider becomes active.
    engine::World::Construction construction(ctx.world());
    auto* collider = o->AddComponent<engine::BoxCollider>();
    collider->isTrigger = trigger;
  };
  box("wall", {0, 0, 5}, 8, false);
  box("sensor", {0, 0, 2}, 8, true);
  box("other", {0, 0, 3}, 9, false);
  ctx.Step(kMetodosDt);
  const engine::LayerMask ground = engine::LayerMask::Of(8);
  struct Case {
    Vec3 direction;
    engine::LayerMask mask;
    float maxDistance;
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, 0, 1}, ground, 10, {0, 0, 4.5f}},  // through the trigger, past the other layer
      {{0, 0, 7}, ground, 10, {0, 0, 4.5f}},  // the direction's length does not matter
      {{0, 0, 1}, ground | engine::LayerMask::Of(9), 10, {0, 0, 2.5f}},
      {{0, 0, 1}, ground, 4, {0, 0, 0}},    // out of reach
      {{0, 0, -1}, ground, 10, {0, 0, 0}},  // nothing behind
      {{0, 0, 1}, engine::LayerMask::None(), 10, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask=" << c.mask.bits << " max=" << c.maxDistance);
    ExpectNear(Metodos::FixPosition({0, 0, 0}, c.direction, c.mask, c.maxDistance), c.expected);
  }
}

// The last pick is read as the value to avoid and then overwritten with the new one. The upper
// bound is exclusive, so (0, 1) can only give 0, and an empty range such as (0, 0) gives its lower
// bound.
TEST_F(MetodosTest, RandomNumberNeverRepeatsTheLastPick) {
  int last = 3;
  EXPECT_EQ(Metodos::randomNumber(last, 0, 1), 0);
  EXPECT_EQ(last, 0);
  last = 5;
  EXPECT_EQ(Metodos::randomNumber(last, 0, 0), 0);
  EXPECT_EQ(last, 0);

  std::set<int> seen;
  last = 0;
  for (int i = 0; i < 200; ++i) {
    const int previous = last;
    const int pick = Metodos::randomNumber(last, 0, 4);
    EXPECT_NE(pick, previous);
    EXPECT_GE(pick, 0);
    EXPECT_LT(pick, 4);
    EXPECT_EQ(last, pick);
    seen.insert(pick);
  }
  EXPECT_EQ(seen.size(), 4u);

  // Two candidates alternate.
  last = 1;
  // Avoiding the previous pick leaves one choice out of two, so starting from 1 the sequence must
  // be 0, 1, 0, 1.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Metodos::randomNumber(last, 0, 2), i % 2 == 0 ? 0 : 1);
}

// The range 2..3 holds only 2, so the rule against repeats gives way. An inverted range, 4 down to
// 2, likewise returns its lower bound, even though that repeats the last pick.
TEST_F(MetodosTest, RandomNumberWithASingleCandidateReturnsItWithoutDrawing) {
  // Drawing "anything but 2" from {2} could never end.
  int last = 2;
  EXPECT_EQ(Metodos::randomNumber(last, 2, 3), 2);
  EXPECT_EQ(last, 2);
  last = 4;
  EXPECT_EQ(Metodos::randomNumber(last, 4, 2), 4);
}

// Each call builds a fresh client with the given seed and makes it current, so the draws come from
// that client's generator. When the lambda returns, the inner scope closes and the fixture's
// context is current again.
TEST_F(MetodosTest, RandomNumberReplaysWithTheClientsSeed) {
  auto picks = [](uint64_t seed) {
    engine::Context client("replay", seed);
    engine::ContextScope scope(client);
    std::vector<int> out;
    int last = 0;
    for (int i = 0; i < 20; ++i) out.push_back(Metodos::randomNumber(last, 0, 5));
    return out;
  };
  EXPECT_EQ(picks(7), picks(7));
  EXPECT_NE(picks(7), picks(8));
}

// A null list counts as empty, so two nulls give an empty result. The element type is spelled out
// in those calls because it can't be deduced from nullptr.
TEST_F(MetodosTest, JoinListKeepsOrderAndTakesTheOtherWhenOneIsMissing) {
  const std::vector<int> a{1, 2}, b{3};
  EXPECT_EQ(Metodos::JoinList(&a, &b), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Metodos::JoinList(&b, &a), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(Metodos::JoinList<int>(nullptr, &b), b);
  EXPECT_EQ(Metodos::JoinList<int>(&a, nullptr), a);
  EXPECT_TRUE(Metodos::JoinList<int>(nullptr, nullptr).empty());
}

// An 800x600 screen with one canvas; panels are centred on the screen unless placed.
class HitTestTest : public MetodosTest {
 protected:
  static constexpr int kUiLayer = 5;

  HitTestTest() {
    engine::Screen::Of(ctx).SetSize(800, 600);
    canvasObject = ctx.world().CreateObject("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    metodos = ctx.world().CreateObject("Metodos")->AddComponent<Metodos>();
  }

  // Tests rely on creation order for depth: a panel created later lies in front of the earlier
  // ones. The default size covers 300..500 by 200..400 around the centre point.
  engine::Object* Panel(const std::string& name, const std::string& tag, int layer,
                        Vec2 size = {200, 200}) {
    engine::Object* o = ctx.world().CreateObject(name, canvasObject);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    o->AddComponent<engine::Image>();
    o->SetTag(tag);
    o->SetLayer(layer);
    return o;
  }

  static constexpr Vec2 kCentre{400, 300};
  engine::Object* canvasObject = nullptr;
  Metodos* metodos = nullptr;
};

// The panel already exists at the first check, but hits are only found once a frame has run. Tests
// therefore step once after building their panels.
TEST_F(HitTestTest, NothingCountsAsInterfaceBeforeTheFirstTick) {
  Panel("Button", "Untagged", kUiLayer);
  EXPECT_FALSE(metodos->IsOverUI(kCentre));
  ctx.Step(kMetodosDt);
  EXPECT_TRUE(metodos->IsOverUI(kCentre));
}

// Hits are walked front to back, ignored ones are skipped, and the first one left decides by its
// layer. Passing either filter, even an empty one, replaces AvoidName for that call, and the two
// filters combine.
TEST_F(HitTestTest, IsOverUIAnswersAtTheFirstHitThatIsNotIgnored) {
  using Names = std::vector<std::string>;
  // Front to back: "Front" (tag Hud), "Middle" (tag Untagged), "Back" (not on the UI layer).
  Panel("Back", "Untagged", 0, {600, 600});
  Panel("Middle", "Untagged", kUiLayer, {400, 400});
  Panel("Front", "Hud", kUiLayer, {100, 100});
  metodos->AvoidName = {"Front", "Middle"};
  ctx.Step(kMetodosDt);
  const Names none;
  const Names hud{"Hud"}, untagged{"Untagged"}, both{"Hud", "Untagged"};
  const Names front{"Front"}, middle{"Middle"}, frontAndMiddle{"Front", "Middle"};
  // The panels span 350..450, 200..600 and 100..700 horizontally, so x = 550 misses the front one
  // and x = 650 meets only the back one.
  const Vec2 middleOnly{400 + 150, 300}, backOnly{400 + 250, 300};
  struct Case {
    const char* what;
    Vec2 point;
    const Names* byTag;
    const Names* byName;
    bool expected;
  };
  const Case cases[] = {
      {"AvoidName skips both, the back is not interface", kCentre, nullptr, nullptr, false},
      {"an empty tag list is a filter: AvoidName no longer applies", kCentre, &none, nullptr, true},
      {"the tag filter skips the front, the middle counts", kCentre, &hud, nullptr, true},
      {"tag filters skip both", kCentre, &both, nullptr, false},
      {"another tag skips the middle only", kCentre, &untagged, nullptr, true},
      {"the name filter skips the front", kCentre, nullptr, &front, true},
      {"names skip both", kCentre, nullptr, &frontAndMiddle, false},
      {"tag and name filters add up", kCentre, &hud, &middle, false},
      {"only an object off the interface layer", backOnly, nullptr, nullptr, false},
      {"the middle alone, avoided", middleOnly, nullptr, nullptr, false},
      {"the middle alone, filtered by another tag", middleOnly, &hud, nullptr, true},
      {"off every panel", {5, 5}, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(metodos->IsOverUI(c.point, c.byTag, c.byName), c.expected) << c.what;
  }
  metodos->AvoidName.clear();
  EXPECT_TRUE(metodos->IsOverUI(middleOnly));
}

// Unlike IsOverUI, a hit that does not match never ends the search: the front panel fails on its
// tag, the decoy on its layer, and the back one is still found. The outcome is written through the
// reference, null on a miss.
TEST_F(HitTestTest, CheckUIFindsTheFirstHitWithTheTagOnTheUILayer) {
  engine::Object* back = Panel("Back", "Stick", kUiLayer, {600, 600});
  Panel("Decoy", "Stick", 0, {400, 400});  // right tag, wrong layer
  Panel("Front", "Hud", kUiLayer, {100, 100});
  ctx.Step(kMetodosDt);
  engine::Transform* ui = &canvasObject->transform();
  metodos->CheckUI(kCentre, ui, "Stick");
  EXPECT_EQ(ui, &back->transform());
  metodos->CheckUI(kCentre, ui, "Missing");
  EXPECT_EQ(ui, nullptr);
  // The previous miss left this null, so it is set again to show that a miss clears an old result.
  ui = &back->transform();
  metodos->CheckUI({5, 5}, ui, "Stick");
  EXPECT_EQ(ui, nullptr);
}

}  // namespace
}  // namespace cumbre
