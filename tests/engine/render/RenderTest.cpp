/*
 * Checks what the render components do as the world steps: visibility callbacks, mesh and material
 * references, particle timing, post-processing switches, render settings and the sky blend.
 * Context::Step drives the time-dependent parts, so a moved object or camera shows its effect on
 * isVisible() only after the next step. The fixture puts a box 10 units in front of a tagged main
 * camera, and the tests then move, disable or re-dress one of the two.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkyBlend.h"

namespace engine {
namespace {

// Sits on the same object as the renderer and keeps the callbacks in order, so a repeated or
// missing call shows up as well as a wrong one.
struct VisibilityProbe : Component {
  std::vector<std::string> calls;
  void OnVisible() override { calls.push_back("visible"); }
  void OnInvisible() override { calls.push_back("invisible"); }
};

// ctx_ comes before scope_ so that the scope is destroyed first. The raw pointers are to
// components that live in ctx_'s world.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : scope_(ctx_) {
    RegisterRenderTypes();
    Object* cam = ctx_.world().CreateObject("Main Camera");
    cam->SetTag(kMainCameraTag);
    camera_ = cam->AddComponent<Camera>();
    Object* box = ctx_.world().CreateObject("Box");
    box->transform().SetPosition({0, 0, 10});
    renderer_ = box->AddComponent<Renderer>();
    probe_ = box->AddComponent<VisibilityProbe>();
  }

  using Calls = std::vector<std::string>;

  Context ctx_;
  ContextScope scope_;
  Camera* camera_;
  Renderer* renderer_;
  VisibilityProbe* probe_;
};

TEST_F(RenderTest, VisibilityCallbacksFollowTheMainCamera) {
  EXPECT_FALSE(renderer_->isVisible());
  ctx_.Step(0.1f);
  EXPECT_TRUE(renderer_->isVisible());
  // Nothing changed since the last step, so no second "visible" may arrive: the callbacks report
  // changes, not states.
  ctx_.Step(0.1f);
  EXPECT_EQ(probe_->calls, Calls{"visible"});
  renderer_->transform().SetPosition({0, 0, -10});
  ctx_.Step(0.1f);
  EXPECT_EQ(probe_->calls, (Calls{"visible", "invisible"}));
  camera_->transform().SetEulerAngles({0, 180, 0});  // turn round to face it
  ctx_.Step(0.1f);
  EXPECT_EQ(probe_->calls, (Calls{"visible", "invisible", "visible"}));
  renderer_->SetEnabled(false);  // a switched-off renderer is unseen
  ctx_.Step(0.1f);
  EXPECT_EQ(probe_->calls.back(), "invisible");
  renderer_->SetEnabled(true);
  // This step makes the box visible again. Without it, switching the camera off would change
  // nothing and no "invisible" would follow.
  ctx_.Step(0.1f);
  camera_->object().SetActive(false);  // no main camera: nothing is seen
  ctx_.Step(0.1f);
  EXPECT_EQ(probe_->calls,
            (Calls{"visible", "invisible", "visible", "invisible", "visible", "invisible"}));
}

TEST_F(RenderTest, MeshBoundsDecideVisibility) {
  renderer_->transform().SetPosition({60, 0, 10});
  ctx_.Step(0.1f);
  EXPECT_FALSE(renderer_->isVisible());
  // The object stays at x 60. A half width of 58 brings the wall's near edge to x 2, inside the
  // view; scaled by 0.5 it is 29, and the edge moves back to x 31.
  renderer_->mesh =
      AssetRef<Mesh>("Wall", std::make_shared<Mesh>(Mesh{"Wall", {{0, 0, 0}, {58, 1, 1}}}));
  ctx_.Step(0.1f);
  EXPECT_TRUE(renderer_->isVisible());
  renderer_->transform().SetLocalScale({0.5f, 1, 1});  // the scaled wall no longer reaches in
  ctx_.Step(0.1f);
  EXPECT_FALSE(renderer_->isVisible());
}

TEST(RenderSceneTest, RenderersNameTheirMeshAndMaterial) {
  Context ctx;
  ContextScope scope(ctx);
  RegisterRenderTypes();
  auto& assets = AssetRegistry::Of(ctx);
  assets.Add("Crate", std::make_shared<Mesh>(Mesh{"Crate", {{0, 1, 0}, {1, 1, 1}}}));
  auto paint = std::make_shared<Material>("Paint");
  paint->SetColor("_Color", {0, 1, 0, 1});
  assets.Add("Paint", paint);
  // Builds the same one-object scene around a given material name, so the two loads differ only in
  // whether that material is registered.
  const auto scene = [](const char* material) {
    return nlohmann::json{{"scene", "S"},
                          {"objects",
                           {{{"id", "crate"},
                             {"components",
                              {{{"type", "SkinnedRenderer"},
                                {"fields", {{"mesh", "Crate"}, {"material", material}}}}}}}}}};
  };
  LoadScene(ctx, scene("Paint"), "scenes/s.json");
  auto* renderer = ctx.world().Find("crate")->GetComponent<SkinnedRenderer>();
  EXPECT_EQ(renderer->localBounds(), (Bounds{{0, 1, 0}, {1, 1, 1}}));
  EXPECT_EQ(renderer->material().GetColor("_Color"), (Color{0, 1, 0, 1}));
  // No asset is registered as "Rust", and the load must fail with SceneError instead of leaving
  // the renderer without a material.
  EXPECT_THROW(LoadScene(ctx, scene("Rust"), "scenes/s.json"), SceneError);
}

TEST_F(RenderTest, OwnMaterialCopiesLeaveTheSharedOneAlone) {
  auto shared = std::make_shared<Material>("Paint");
  shared->SetColor("_Color", {1, 0, 0, 1});
  renderer_->sharedMaterial = AssetRef<Material>("Paint", shared);
  EXPECT_EQ(renderer_->activeMaterial(), shared.get());
  // The first call to material() copies the shared material for this renderer, and later calls
  // return that same copy. activeMaterial() above only looks and makes no copy, so use it for
  // reading.
  Material& own = renderer_->material();
  EXPECT_TRUE(renderer_->hasOwnMaterial());
  EXPECT_EQ(own.GetColor("_Color"), (Color{1, 0, 0, 1}));
  own.SetColor("_Color", {0, 0, 1, 1});
  own.SetFloat("_Glow", 0.25f);
  own.SetTextureOffset("_MainTex", {0.5f, 0});
  own.SetTextureScale("_MainTex", {2, 2});
  EXPECT_EQ(&renderer_->material(), &own);
  EXPECT_EQ(shared->GetColor("_Color"), (Color{1, 0, 0, 1}));
  EXPECT_FALSE(shared->HasProperty("_Glow"));
  EXPECT_EQ(own.GetFloat("_Glow"), 0.25f);
  EXPECT_EQ(own.GetTextureOffset("_MainTex"), Vec2(0.5f, 0));
  EXPECT_EQ(own.GetTextureScale("_MainTex"), Vec2(2, 2));
  // Unset properties read as white, zero, no offset and unit scale.
  EXPECT_EQ(own.GetColor("_Tint"), Color{});
  EXPECT_EQ(own.GetTextureScale("_Other"), Vec2(1, 1));
}

TEST_F(RenderTest, ParticleSystemsPlayForTheirDuration) {
  auto* sparks = ctx_.world().CreateObject("Sparks")->AddComponent<ParticleSystem>();
  EXPECT_TRUE(sparks->isPlaying());  // plays on awake
  // The system is already playing from awake, so it is stopped before its loop and duration are
  // changed and then started afresh.
  sparks->Stop();
  sparks->loop = false;
  sparks->duration = 0.5f;
  sparks->Play();
  ctx_.Step(0.25f);
  EXPECT_TRUE(sparks->isPlaying());
  // Two steps of 0.25 reach the duration of 0.5 exactly, and reaching it is enough to end a system
  // that does not loop.
  ctx_.Step(0.25f);
  EXPECT_FALSE(sparks->isPlaying());
  sparks->loop = true;
  sparks->Play();
  // Five steps make 1.25 s: two whole loops of 0.5 s and 0.25 s into the third, which is what
  // time() reports.
  for (int i = 0; i < 5; ++i) ctx_.Step(0.25f);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_FLOAT_EQ(sparks->time(), 0.25f);
  sparks->object().SetActive(false);
  EXPECT_FALSE(sparks->isPlaying());
}

TEST_F(RenderTest, PostProcessingSwitchesByName) {
  auto* post = camera_->object().AddComponent<PostProcessing>();
  for (const char* effect :
       {"bloom", "lut", "chromaticAberration", "imageFiltering", "blur", "lensDistortion"}) {
    SCOPED_TRACE(effect);
    EXPECT_TRUE(post->SetEffect(effect, true));
    EXPECT_TRUE(post->IsEffectOn(effect));
  }
  // Switching by name writes the public field, so code that reads bloom directly sees the same
  // state.
  EXPECT_TRUE(post->bloom);
  log::Capture capture;
  EXPECT_FALSE(post->SetEffect("vignette", true));
  EXPECT_TRUE(capture.Contains("no post-processing effect 'vignette'"));
  // Amounts above 1 are held at 1 rather than refused.
  post->SetLensDistortionAmount(1.7f);
  EXPECT_EQ(post->lensDistortionAmount, 1.0f);
}

TEST_F(RenderTest, SettingsAndSky) {
  RenderSettings& settings = RenderSettings::Of(ctx_);
  log::Capture capture;
  EXPECT_TRUE(settings.SetQualityLevel(0));
  // A refused level returns false and leaves the level set before, here 0, in force.
  EXPECT_FALSE(settings.SetQualityLevel(3));
  EXPECT_EQ(settings.qualityLevel(), 0);
  EXPECT_TRUE(capture.Contains("quality level 3 refused"));
  settings.SetTargetFrameRate(30);
  EXPECT_EQ(settings.targetFrameRate(), 30);
  // A rate of 0 is stored as -1, not kept as 0 and not ignored in favour of the earlier 30.
  settings.SetTargetFrameRate(0);
  EXPECT_EQ(settings.targetFrameRate(), -1);

  settings.skybox = SkyBlend::Create("Sky");
  EXPECT_EQ(SkyBlend::Of(*settings.skybox), 0.0f);
  settings.skybox->SetFloat(kSkyBlendProperty, 0.5f);
  EXPECT_EQ(SkyBlend::Of(*settings.skybox), 0.5f);
  // The property takes any float, but a blend of 1.25 reads back through SkyBlend::Of as 1.
  settings.skybox->SetFloat(kSkyBlendProperty, 1.25f);
  EXPECT_EQ(SkyBlend::Of(*settings.skybox), 1.0f);
}

}  // namespace
}  // namespace engine
