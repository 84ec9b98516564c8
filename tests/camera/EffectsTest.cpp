// The screen effects the game drives frame by frame, on a hand-stepped clock: the hurt pulse of
// the lens distortion, the sky blend following the player's altitude and the screen fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "camera/ManagePostProcessing.h"
#include "camera/SetFade.h"
#include "camera/skybox.h"
#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyBlend.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/Glide.h"
#include "tests/frame/MapScene.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

// A tenth of a second, so the times in these tests come out as whole frames: a 0.4 second fade
// takes four.
constexpr float kEffectsDt = 0.1f;

// The base of the distortion, sky and fade fixtures. They add their components to this scene, and
// the tests run one Frames(1) first so that the components have had a tick before anything is
// asked of them. The members are built in the order context, scope, scene and destroyed in
// reverse, which keeps the context alive under the other two.
class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() : scope(ctx), scene(ctx) {}

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.world().Step(kEffectsDt);
  }

  engine::Context ctx;
  engine::ContextScope scope;
  MapScene scene;
};

// A duration of zero or less counts as finished, even with nothing elapsed. A tiny positive one is
// still a real duration, so 0 of 1e-30 gives 0. Time past the end stays at 1, as with 3 of 2.
TEST(GlideTest, ProgressNeverDividesByZeroAndStaysWithinTheGlide) {
  struct Case {
    float elapsed, duration, progress;
  };
  const Case cases[] = {{0, 0, 1},    {0.5f, 0, 1}, {0, -1, 1},    {0, 2, 0},
                        {1, 2, 0.5f}, {3, 2, 1},    {0, 1e-30f, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(GlideProgress(c.elapsed, c.duration), c.progress)
        << c.elapsed << " of " << c.duration;
  }
}

// ---- screen distortion ----

class DistortionTest : public EffectsTest {
 protected:
  DistortionTest() {
    engine::World::Construction construction(ctx.world());
    engine::Object* camera = ctx.world().CreateObject("Main Camera");
    stack = camera->AddComponent<engine::PostProcessing>();
    // The resting amount. The component picks it up in its first frame as amountDistortion, and
    // every pulse recedes to it.
    stack->lensDistortionAmount = 0.1f;
    mpp = camera->AddComponent<ManagePostProcessing>();
    mpp->mbp = stack;
  }
  // The amount shown at the end of each of `n` frames.
  std::vector<float> Amounts(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      Frames(1);
      out.push_back(stack->lensDistortionAmount);
    }
    return out;
  }

  engine::PostProcessing* stack = nullptr;
  ManagePostProcessing* mpp = nullptr;
};

TEST_F(DistortionTest, APulseSwellsLinearlyHoldsAndRecedesToTheRestingAmount) {
  Frames(1);
  EXPECT_FLOAT_EQ(mpp->amountDistortion, 0.1f);
  // The arguments are the peak, the swell time, the recession time and the hold time. From 0.1 the
  // swell adds 0.2 a frame for two frames, the hold keeps 0.5 for two, and the recession takes off
  // 0.1 a frame for four. The ninth frame stays at rest.
  mpp->HurtPlayer(0.5f, 0.2f, 0.4f, 0.2f);
  // Started inside the call: the first frame shows the start.
  EXPECT_FLOAT_EQ(stack->lensDistortionAmount, 0.1f);
  EXPECT_TRUE(stack->lensDistortion);
  const std::vector<float> shown = Amounts(9);
  const float expected[] = {0.3f, 0.5f, 0.5f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.1f};
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], expected[i], 1e-5f) << i;
  EXPECT_FLOAT_EQ(stack->lensDistortionAmount, 0.1f);
  EXPECT_FALSE(stack->lensDistortion) << "the switch goes back to how it was";
}

TEST_F(DistortionTest, AnAmountAboveOneSwellsToOneAndZeroTimesAreInstant) {
  Frames(1);
  // The peak is capped at 1, so the recession starts there: a third of the way back to 0.1 is 0.7.
  mpp->HurtPlayer(1.7f, 0, 0.3f, 0);
  EXPECT_FLOAT_EQ(stack->lensDistortionAmount, 1) << "a zero swell lands at once";
  Frames(1);
  EXPECT_NEAR(stack->lensDistortionAmount, 1 + (0.1f - 1) / 3, 1e-5f)
      << "with no hold the recession starts in the next frame";
  Frames(3);
  EXPECT_FLOAT_EQ(stack->lensDistortionAmount, 0.1f);
}

// The second pulse swells from 0.3 to 0.9 in three frames, so its first frame shows 0.5. It still
// recedes to 0.1 and not to the 0.3 it started from, because the resting amount is not read again
// during a pulse.
TEST_F(DistortionTest, ASecondHitRestartsFromTheAmountShownAndLeavesTheSwitchOn) {
  Frames(1);
  mpp->HurtPlayer(0.5f, 0.4f, 0.4f, 0);
  Frames(2);  // 0.1 -> 0.2 -> 0.3
  const float reached = stack->lensDistortionAmount;
  EXPECT_NEAR(reached, 0.3f, 1e-5f);
  mpp->HurtPlayer(0.9f, 0.3f, 0.3f, 0);
  Frames(1);
  EXPECT_NEAR(stack->lensDistortionAmount, reached + (0.9f - reached) / 3, 1e-5f);
  Frames(20);
  EXPECT_FLOAT_EQ(stack->lensDistortionAmount, 0.1f);
  EXPECT_TRUE(stack->lensDistortion) << "the second pulse found the switch on";
}

TEST_F(DistortionTest, TheEffectSwitchesFlipByName) {
  // All are switched on first, so one that DisableVisualEffects() missed would show.
  stack->imageFiltering = stack->chromaticAberration = stack->lut = stack->bloom = stack->blur =
      true;
  stack->lensDistortion = true;
  mpp->DisableVisualEffects();
  EXPECT_FALSE(stack->imageFiltering || stack->chromaticAberration || stack->lut || stack->bloom ||
               stack->blur);
  EXPECT_TRUE(stack->lensDistortion) << "the distortion is not one of the visual effects";
  mpp->Bloom(true);
  mpp->Lut(true);
  mpp->Chromatic(true);
  EXPECT_TRUE(stack->bloom && stack->lut && stack->chromaticAberration);
}

// ---- the sky ----

class SkyTest : public EffectsTest {
 protected:
  // The marker is a child of the reference, which stands at height 10, so the marker's local
  // height is the height above the reference. The test keeps its own pointer to the material and
  // reads back through it what the sky component writes.
  SkyTest() {
    engine::World::Construction construction(ctx.world());
    engine::World& world = ctx.world();
    engine::Object* reference = world.CreateObject("Valley");
    reference->transform().SetPosition({0, 10, 0});
    engine::Object* marker = world.CreateObject("Pivot");
    marker->transform().SetParent(&reference->transform());
    sky = world.CreateObject("Sky")->AddComponent<skybox>();
    sky->pivot = &marker->transform();
    sky->minValue = 12;
    material = engine::SkyBlend::Create("sky");
    material->SetFloat(engine::kSkyBlendProperty, 0.25f);
    sky->skyboxBlenderMaterial = engine::AssetRef<engine::Material>("sky", material);
    player = world.CreateObject("Player");
  }

  float Blend() const { return material->GetFloat(engine::kSkyBlendProperty); }

  skybox* sky = nullptr;
  std::shared_ptr<engine::Material> material;
  engine::Object* player = nullptr;
};

TEST_F(SkyTest, WithoutAMaterialTheClientsSkyBlends) {
  // With its own material gone, the component has to fall back to the one in the render settings.
  sky->skyboxBlenderMaterial = {};
  engine::RenderSettings::Of(ctx).skybox = material;
  Frames(1);
  scene.game->jugador = player;
  player->transform().SetPosition({0, 10 + 120, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(Blend(), 0.5f);
}

TEST_F(SkyTest, WithoutALocalPlayerTheBlendStaysAsItWas) {
  Frames(1);
  scene.game->jugador = {};
  // Set again because the frame above ran with the scene's own player and may have moved the
  // blend.
  material->SetFloat(engine::kSkyBlendProperty, 0.25f);
  Frames(2);
  EXPECT_FLOAT_EQ(Blend(), 0.25f);
}

TEST_F(SkyTest, TheBlendFollowsTheHeightAboveTheReference) {
  struct Case {
    float height;  // above the reference
    float blend;
  };
  // The blend is the height held between 12 and 240, divided by 240. So 60 gives 0.25, 300 counts
  // as 240 and gives 1, and both 0 and -50 count as 12 and give 0.05.
  const Case cases[] = {{120, 0.5f}, {300, 1},         {240, 1},
                        {60, 0.25f}, {0, 12.0f / 240}, {-50, 12.0f / 240}};
  Frames(1);
  scene.game->jugador = player;
  for (const Case& c : cases) {
    // The sideways offsets must not matter: the pivot is expected to stay at 0 on both other axes.
    player->transform().SetPosition({7, 10 + c.height, -3});
    Frames(1);
    EXPECT_FLOAT_EQ(Blend(), c.blend) << c.height;
    testsupport::ExpectNear(sky->pivot->localPosition(),
                            {0, std::clamp(c.height, 12.0f, 240.0f), 0});
  }
}

// ---- screen fades ----

class FadeTest : public EffectsTest {
 protected:
  FadeTest() {
    engine::World::Construction construction(ctx.world());
    engine::Object* panel = ctx.world().CreateObject("Black");
    image = panel->AddComponent<engine::Image>();
    // Three different colour values, so a fade that touched more than the opacity would be
    // noticed.
    image->color = {0.2f, 0.3f, 0.4f, 1};
    setFade = panel->AddComponent<SetFade>();
    setFade->fade = image;
    setFade->TimeToReach(0.4f);
  }

  // Sampled after each step, so the first entry is one frame into the fade and not its starting
  // value.
  std::vector<float> Alphas(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      Frames(1);
      out.push_back(image->color.a);
    }
    return out;
  }

  engine::Image* image = nullptr;
  SetFade* setFade = nullptr;
};

// Four frames change the opacity by a quarter each. Reaching 0 also disables the image component,
// so the fade in has to enable it again, which it does inside the call, before any frame runs.
TEST_F(FadeTest, FadingOutSwitchesTheImageOffAndFadingInGrowsItFromZero) {
  Frames(1);
  setFade->StartToReachAmount(0);
  EXPECT_FLOAT_EQ(image->color.a, 1) << "the first frame shows the start";
  const std::vector<float> out = Alphas(4);
  EXPECT_NEAR(out[0], 0.75f, 1e-5f);
  EXPECT_NEAR(out[1], 0.5f, 1e-5f);
  EXPECT_NEAR(out[2], 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(out[3], 0);
  EXPECT_FALSE(image->enabled());
  setFade->StartToReachAmount(1);
  EXPECT_TRUE(image->enabled());
  EXPECT_FLOAT_EQ(image->color.a, 0);
  const std::vector<float> in = Alphas(4);
  EXPECT_NEAR(in[0], 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(in[3], 1);
  EXPECT_TRUE(image->enabled());
  EXPECT_FLOAT_EQ(image->color.r, 0.2f) << "the colour stays";
  EXPECT_FLOAT_EQ(image->color.b, 0.4f);
}

// The new fade takes its full 0.4 seconds for the distance left: from 0.5 to 1 in four frames is
// 0.125 each, so 0.625 and then 0.75.
TEST_F(FadeTest, ANewRequestStartsFromTheOpacityReached) {
  Frames(1);
  setFade->StartToReachAmount(0);
  Frames(2);  // 1 -> 0.75 -> 0.5
  setFade->StartToReachAmount(1);
  const std::vector<float> back = Alphas(2);
  EXPECT_NEAR(back[0], 0.5f + 0.5f / 4, 1e-5f);
  EXPECT_NEAR(back[1], 0.75f, 1e-5f);
}

// The result is checked without stepping a frame, so a zero time has to be applied within the
// call. The image stays enabled because the target is not 0.
TEST_F(FadeTest, AZeroTimeLandsAtOnce) {
  Frames(1);
  setFade->TimeToReach(0);
  setFade->StartToReachAmount(0.3f);
  EXPECT_FLOAT_EQ(image->color.a, 0.3f);
  EXPECT_TRUE(image->enabled());
}

// The request is dropped, not kept for later: five frames after the object is active again, more
// than the four a fade needs, the image is still opaque.
TEST_F(FadeTest, ARequestWhileInactiveDoesNothing) {
  Frames(1);
  image->object().SetActive(false);
  setFade->StartToReachAmount(0);
  image->object().SetActive(true);
  Frames(5);
  EXPECT_FLOAT_EQ(image->color.a, 1);
}

TEST_F(FadeTest, TheImageComesBeforeTheTextAndTheTextBeforeTheGroup) {
  engine::World::Construction construction(ctx.world());
  engine::Object* title = ctx.world().CreateObject("Title");
  auto* text = title->AddComponent<engine::Text>();
  auto* group = title->AddComponent<engine::CanvasGroup>();
  auto* fade = title->AddComponent<SetFade>();
  // The image field stays unset here, so the choice is between the text and the group. The group
  // is reached only once the text is cleared.
  fade->text = text;
  fade->cg = group;
  fade->TimeToReach(0);
  Frames(1);
  fade->StartToReachAmount(0.4f);
  EXPECT_FLOAT_EQ(text->color.a, 0.4f);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  fade->text = {};
  fade->StartToReachAmount(0.6f);
  EXPECT_FLOAT_EQ(group->alpha, 0.6f);
}

}  // namespace
}  // namespace cumbre::test
