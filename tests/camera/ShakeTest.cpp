// Camera shake through the event hub on a hand-stepped clock: presets sent by name, one-shot and
// continuous shakers, the curves' peaks, fades and distance weakening on the shaken pose, and
// the return to the rest pose.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "camera/ShakeCamera.h"
#include "camera/ShakeSetting.h"
#include "engine/core/Context.h"
#include "engine/core/MathUtil.h"
#include "engine/core/World.h"
#include "tests/frame/MapScene.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

// At 0.1 s a step, a one-second pass takes ten steps and its peak falls exactly on the fifth.
constexpr float kShakeDt = 0.1f;
constexpr int kShakerId = 7;
const Vec3 kRestPos{0, 1.5f, -4};

// Up to 1 at mid-pass and back to 0 (the first key is rebased on the pose).
engine::AnimationCurve Bump() {
  return engine::AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
}

Parametros Lift(const std::string& name, float peak, float duracion = 1) {
  Parametros p;
  p.nameId = name;
  p.duracion = duracion;
  p.idCameraShake = kShakerId;
  TranslationShake lift;
  lift.typeCurve = TypeCurve::PositionY;
  lift.curve = Bump();
  lift.MaxTranslation = peak;
  p.TranslateCurve = {lift};
  return p;
}

// Takes the name, duration and shaker id from Lift, then swaps the translation for a roll, so that
// only the rotation moves.
Parametros Rolling(const std::string& name, float peak, float duracion = 1) {
  Parametros p = Lift(name, 0, duracion);
  p.TranslateCurve.clear();
  RotationShake roll;
  roll.typeCurve = TypeCurve::RotationZ;
  roll.curve = Bump();
  roll.MaxAngle = peak;
  p.RotationCurve = {roll};
  return p;
}

class ShakeTest : public ::testing::Test {
 protected:
  ShakeTest() : scope(ctx), scene(ctx) {}

  // Must be called before the sending and pose helpers are used, since pivot and presets are null
  // until then. The shake moves the pivot's local pose, while distances are measured from the rig
  // at the origin.
  ShakeCamera* Shaker(TypeShake type) {
    engine::World::Construction construction(ctx.world());
    engine::Object* rig = ctx.world().CreateObject("Rig");
    rig->transform().SetPosition({0, 0, 0});
    pivot = &ctx.world().CreateObject("Pivot", rig)->transform();
    pivot->SetLocalPosition(kRestPos);
    auto* shaker = rig->AddComponent<ShakeCamera>();
    shaker->typeShake = type;
    shaker->objToShake = pivot;
    shaker->id = kShakerId;
    presets = ctx.world().CreateObject("Presets")->AddComponent<ShakeSetting>();
    return shaker;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.world().Step(kShakeDt);
  }
  // Takes the preset by reference because the shaker writes into it: it rebases the first curve
  // key and may flip a stored peak. Those changes are read back from p afterwards.
  void Send(Parametros& p, int id = kShakerId) {
    ManageEvent::Emit(&ManageEvent::shake, "shake", p, id);
  }
  // Without an argument the fade-out takes 0.3 s; a single float sets another time in seconds.
  void End(engine::ValueList param = {}) {
    ManageEvent::Emit(&ManageEvent::endShake, "endShake", param, kShakerId);
  }
  float Height() const { return pivot->localPosition().y; }
  float Roll() const { return engine::DeltaAngle(0, pivot->localEulerAngles().z); }
  void ExpectAtRest() const {
    // The position is compared exactly, which holds only because the glide back ends on the rest
    // pose itself and not just near it.
    EXPECT_EQ(pivot->localPosition(), kRestPos);
    testsupport::ExpectSameRotation(pivot->localRotation(), engine::kIdentity);
  }

  engine::Context ctx;
  engine::ContextScope scope;
  MapScene scene;
  engine::Transform* pivot = nullptr;
  ShakeSetting* presets = nullptr;
};

TEST_F(ShakeTest, PresetsAreSentByNameToTheShakerTheyName) {
  Shaker(TypeShake::OneShot);
  presets->shakeMod = {Lift("golpe", 2), Lift("otro", 2)};
  // Addressed to shaker 8 while the fixture's shaker is 7, so the event is raised but the pivot
  // must not move.
  presets->shakeMod[1].idCameraShake = kShakerId + 1;
  Frames(1);
  EXPECT_EQ(presets->GetIdByName("otro"), kShakerId + 1);
  EXPECT_EQ(presets->GetIdByName("nada"), -1);
  int raised = 0;
  scene.hub->shake.AddListener([&](Parametros&, int) { ++raised; });
  presets->SendEvent("nada");
  EXPECT_EQ(raised, 0) << "a name without a preset raises nothing";
  presets->SendEvent("otro");
  Frames(3);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(pivot->localPosition(), kRestPos) << "another shaker's preset";
  presets->SendEvent("golpe");
  Frames(3);
  EXPECT_GT(Height(), kRestPos.y);
}

TEST_F(ShakeTest, AOneShotFollowsItsCurveFromThePoseAndGlidesBackToRest) {
  Shaker(TypeShake::OneShot);
  Parametros p = Lift("golpe", 2);
  Frames(1);
  Send(p);
  EXPECT_FLOAT_EQ(Height(), kRestPos.y) << "the curve starts where the pivot is";
  // The height is the peak times the curve, so starting from 1.5 with a peak of 2 needs a first
  // key of 1.5 / 2 = 0.75. The last key stays 0, which is why the pass ends below rest and a glide
  // has to bring the pivot back.
  EXPECT_FLOAT_EQ(p.TranslateCurve[0].curve.keys().front().value, kRestPos.y / 2);
  EXPECT_FLOAT_EQ(p.TranslateCurve[0].curve.keys().back().value, 0);
  Frames(5);
  EXPECT_NEAR(Height(), 2, 1e-4f) << "peak x curve at mid-pass";
  Frames(4);
  EXPECT_LT(Height(), 0.25f) << "the pass heads for 0";
  Frames(1);
  EXPECT_LT(Height(), kRestPos.y) << "gliding back to rest";
  Frames(3);  // 0.3 s back to rest, landing on it exactly
  ExpectAtRest();
}

TEST_F(ShakeTest, AZeroPeakDrivesNothingAndAnEmptyPresetChangesNothing) {
  Shaker(TypeShake::OneShot);
  Parametros p = Lift("golpe", 2);
  RotationShake flat;
  flat.typeCurve = TypeCurve::RotationX;
  flat.curve = Bump();
  flat.MaxAngle = 0;
  p.RotationCurve = {flat};
  Frames(1);
  Send(p);
  Frames(5);
  // Rebasing divides the pose by the peak; with a peak of 0 that would put an infinity or NaN into
  // the first key and carry it into the transform.
  for (const engine::Keyframe& key : p.RotationCurve[0].curve.keys()) {
    EXPECT_TRUE(std::isfinite(key.value)) << "a zero peak is never divided by";
  }
  EXPECT_TRUE(engine::IsFinite(pivot->localPosition()));
  EXPECT_TRUE(engine::IsFinite(pivot->localEulerAngles()));
  EXPECT_NEAR(pivot->localEulerAngles().x, 0, 1e-3f);
  EXPECT_NEAR(Height(), 2, 1e-4f);
  Parametros empty = Lift("vacio", 2);
  empty.TranslateCurve.clear();
  empty.UsingDistance.useDistance = true;
  empty.UsingDistance.pos = pivot;
  // Sent just after mid-pass with a distance source but no curves: the shake already running must
  // not be replaced or stopped by it.
  Send(empty);
  Frames(1);
  EXPECT_GT(Height(), 1.5f) << "the running shake goes on";
  Frames(10);
  ExpectAtRest();
}

TEST_F(ShakeTest, ARandomSignFlipsTheStoredPeakAndTheShakeFollowsIt) {
  Shaker(TypeShake::OneShot);
  Parametros p = Rolling("golpe", 5, 0.2f);
  p.RotationCurve[0].RandomizeSing = true;
  Frames(1);
  std::set<float> signs;
  // The sign is stored in the preset itself and each send may flip it again, while the size stays
  // 5. If both signs are equally likely, 24 sends miss one of them with a chance of 1 in 2^23.
  // Seven steps a round leave time for the 0.2 s pass and the glide back.
  for (int i = 0; i < 24; ++i) {
    Send(p);
    const float stored = p.RotationCurve[0].MaxAngle;
    ASSERT_EQ(std::abs(stored), 5);
    signs.insert(stored);
    Frames(1);  // t = 0.5: the peak, with the stored sign
    EXPECT_NEAR(Roll(), stored, 1e-3f);
    Frames(6);
  }
  EXPECT_EQ(signs.size(), 2u);
}

TEST_F(ShakeTest, DistanceWeakensTheShakeBetweenItsBounds) {
  ShakeCamera* shaker = Shaker(TypeShake::OneShot);
  shaker->minDistance = 2;
  shaker->maxDistance = 6;
  struct Case {
    float d, factor;
  };
  // The fall-off is a smoothstep and not a straight line: 3 lies a quarter of the way from 2 to 6,
  // so the weakening is 0.0625 x (3 - 0.5) = 0.15625 and the factor 0.84375, where a line would
  // give 0.75.
  const Case table[] = {{0, 1}, {2, 1}, {4, 0.5f}, {6, 0}, {9, 0}, {3, 1 - (0.0625f * 2.5f)}};
  for (const Case& c : table) EXPECT_NEAR(shaker->DistanceFactor(c.d), c.factor, 1e-5f) << c.d;

  engine::Object* source = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    source = ctx.world().CreateObject("Quake");
  }
  source->transform().SetPosition({4, 0, 0});
  Parametros p = Rolling("temblor", 10);
  // The source is 4 from the rig, half way from 2 to 6, so the peak roll of 10 becomes 5.
  p.UsingDistance = {true, 2, 6, &source->transform()};
  Frames(1);
  Send(p);
  Frames(5);
  EXPECT_NEAR(Roll(), 5, 1e-3f) << "half way between the bounds: half the shake";
}

TEST_F(ShakeTest, AContinuousShakeLoopsFadesInAndGivesWayOnlyToImportantOnes) {
  ShakeCamera* shaker = Shaker(TypeShake::Continue);
  Parametros loop = Lift("tren", 1);
  loop.usingFade.fadeInDuracion = 0.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(shaker->fade, 0);
  Send(loop);
  EXPECT_TRUE(shaker->isShaking);
  Frames(5);
  EXPECT_FLOAT_EQ(shaker->fade, 1) << "faded in after 0.5 s";
  Frames(25);
  EXPECT_TRUE(shaker->isShaking) << "it never ends by itself";
  Parametros minor = Rolling("menor", 10);
  minor.shakeMode = ShakeMode::NotImportant;
  Send(minor);
  Frames(5);
  EXPECT_NEAR(Roll(), 0, 1e-3f) << "an unimportant shake waits";
  EXPECT_NEAR(Height(), 1, 1e-3f) << "the loop's second pass peaks from rest";
  // Leaves shakeMode at its default, which is enough to displace the loop, unlike NotImportant.
  // The new shake starts only once the pivot has returned to rest.
  Parametros major = Rolling("mayor", 10);
  Send(major);
  EXPECT_FALSE(shaker->isShaking) << "displaced: back to rest first";
  Frames(2);
  ExpectAtRest();
  Frames(6);
  EXPECT_TRUE(shaker->isShaking);
  EXPECT_GT(std::abs(Roll()), 1);
}

TEST_F(ShakeTest, EndShakeFadesAContinuousShakeOutAndBackToRest) {
  ShakeCamera* shaker = Shaker(TypeShake::Continue);
  Parametros loop = Lift("tren", 1);
  Frames(1);
  Send(loop);
  Frames(8);
  End();
  EXPECT_TRUE(shaker->endShake);
  Frames(3);  // 0.3 s without a time
  EXPECT_FLOAT_EQ(shaker->fade, 0);
  EXPECT_FALSE(shaker->isShaking);
  Frames(3);  // 0.2 s back to rest
  ExpectAtRest();
  EXPECT_FALSE(shaker->endShake);
  Frames(1);
  Send(loop);
  Frames(4);
  // Half a second later the fade would already be 0 with the 0.3 s default; over 1 s it is about
  // half way.
  End({1.0f});
  Frames(5);
  EXPECT_GT(shaker->fade, 0.3f) << "the given fade-out time";
}

TEST_F(ShakeTest, AnImportantShakeDuringAFadeOutStillPlays) {
  ShakeCamera* shaker = Shaker(TypeShake::Continue);
  Parametros loop = Lift("tren", 1);
  Frames(1);
  Send(loop);
  Frames(8);
  // The fade-out ends while the shaker is still on its way back to rest for the new shake.
  End({0.3f});
  Frames(2);
  // Sent 0.2 s into a fade-out of 0.3 s. The glide to rest takes another 0.2 s, so the old
  // fade-out would run out half way through it, and that must not count as the end of the new
  // shake.
  Parametros major = Rolling("mayor", 10);
  Send(major);
  Frames(12);
  EXPECT_TRUE(shaker->isShaking) << "the old fade-out does not send the new shake to rest";
  EXPECT_FALSE(shaker->endShake);
}

TEST_F(ShakeTest, EndShakeOnAOneShotShakerDoesNothing) {
  ShakeCamera* shaker = Shaker(TypeShake::OneShot);
  Parametros p = Lift("golpe", 2);
  Frames(1);
  Send(p);
  Frames(2);
  // Two steps into the pass the lift is still rising and peaks at the fifth, so a greater height
  // then shows that the shake was not faded.
  const float before = Height();
  End();
  EXPECT_FALSE(shaker->endShake);
  Frames(3);
  EXPECT_GT(Height(), before) << "the one-shot runs on";
}

}  // namespace
}  // namespace cumbre::test
