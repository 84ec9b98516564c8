// The course's hazards and effects in the items fixture, on real physics with the clock stepped
// by hand: a platform that drops under the character some counted seconds after it steps on it
// and comes back, a boulder rolling along its path, and a waterfall's sheet animation that plays
// while the main camera sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "player/FallingObj.h"
#include "player/controlador.h"
#include "tests/world/ItemsScene.h"
#include "world/AnimatedTextureUVs.h"
#include "world/Rolling.h"

namespace cumbre::test {
namespace {

class HazardsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60;

  HazardsTest() : scope_(ctx_) {
    ReadyForItems(ctx_);
    ctx_.journal().SetSink([this](const nlohmann::json& r) { records_.push_back(r); });
    engine::LoadScene(ctx_, kItemsScene);
    Step(2);
    view_ = ItemsView{&ctx_, &records_};
    falling_ = ctx_.world().FindComponent<FallingObj>();
    rolling_ = ctx_.world().FindComponent<Rolling>();
    texture_ = ctx_.world().FindComponent<AnimatedTextureUVs>();
    character_ = view_.game()->jugador.get();
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) ctx_.Step(kStep);
  }
  // Steps until `done` holds, for at most `seconds`; the seconds it took.
  template <class F>
  float StepUntil(F done, float seconds) {
    const float from = ctx_.clock().time();
    while (!done() && ctx_.clock().time() - from < seconds) Step(1);
    return ctx_.clock().time() - from;
  }
  size_t Count(const char* what) const { return view_.Journaled("hazard", what, "what").size(); }
  engine::Transform& Model() const { return *falling_->model; }
  engine::Object& Trigger() const { return falling_->trigger->object(); }
  void StandOnThePlatform() {
    character_->transform().SetPosition({0, 0.3f, 30});
    Step(5);
  }

  engine::log::Capture log_;
  std::vector<nlohmann::json> records_;
  engine::Context ctx_{"hazards", 1};
  engine::ContextScope scope_;
  ItemsView view_;
  FallingObj* falling_ = nullptr;
  Rolling* rolling_ = nullptr;
  AnimatedTextureUVs* texture_ = nullptr;
  engine::Object* character_ = nullptr;
};

TEST_F(HazardsTest, ThePlatformDropsUnderTheCharacterAndComesBack) {
  ASSERT_NE(falling_, nullptr);
  const engine::Vec3 home = Model().position();
  character_->transform().SetPosition({0, 0.3f, 30});
  ASSERT_LT(StepUntil([&] { return falling_->falling(); }, 1), 0.5f);
  // One counted second: a frame longer than a second.
  const float countdown = StepUntil([&] { return Count("platform drop") > 0; }, 3);
  EXPECT_NEAR(countdown, 1 + kStep, 2 * kStep);
  // Stepping on it again while it falls starts nothing more.
  falling_->StartDesactiveObt(1);
  const float firstSecond = StepUntil([&] { return !Trigger().activeSelf(); }, 2);
  EXPECT_NEAR(firstSecond, 1 + kStep, 2 * kStep);
  // It sinks at its speed, and the character goes down with it onto the floor.
  const float y = Model().position().y;
  Step(60);
  EXPECT_NEAR(y - Model().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(character_->transform().position().y, 0, 0.05f);
  const float rest = StepUntil([&] { return !falling_->falling(); }, 8);
  // Six counted seconds, each a frame or two (as the frame times add up) over a second.
  EXPECT_NEAR(firstSecond + 60 * kStep + rest, 6 + 9 * kStep, 4 * kStep);
  EXPECT_EQ(Model().position(), home);
  EXPECT_TRUE(Trigger().activeSelf());
  EXPECT_EQ(Count("platform drop"), 1u);
  EXPECT_EQ(Count("platform back"), 1u);
}

TEST_F(HazardsTest, TheDropWaitsForTheCharactersScriptedMoveToEnd) {
  auto* control = character_->GetComponent<controlador>();
  ASSERT_NE(control, nullptr);
  control->haciendo = true;
  falling_->StartDesactiveObt(0);
  Step(120);
  EXPECT_EQ(Count("platform drop"), 0u);
  control->haciendo = false;
  Step(2);
  EXPECT_EQ(Count("platform drop"), 1u);
}

TEST_F(HazardsTest, TheBoulderRollsAlongItsPathAndRestsFourTimesAsHeavy) {
  ASSERT_NE(rolling_, nullptr);
  const engine::Vec3 from = rolling_->origin->position();
  const engine::Vec3 to = rolling_->end->position();
  const float mass = rolling_->rb->mass;
  for (int roll = 0; roll < 2; ++roll) {
    SCOPED_TRACE(roll);
    engine::InvokeMethod(*rolling_, "StartRolling", {});
    float lastZ = from.z;
    bool moved = false;
    float halfway = 0;
    const float took = StepUntil(
        [&] {
          const engine::Vec3 p = rolling_->rb->position();
          if (!std::exchange(moved, rolling_->progress() > 0)) return false;
          EXPECT_NEAR(p.x, from.x, 1e-3f);
          EXPECT_GE(p.z, lastZ - 1e-4f);
          lastZ = p.z;
          if (halfway == 0 && rolling_->progress() >= 0.5f) halfway = p.z;
          return !rolling_->rolling();
        },
        4);
    EXPECT_NEAR(took, rolling_->timeReach, 0.1f);
    EXPECT_NEAR(halfway, (from.z + to.z) / 2, 0.3f);
    EXPECT_NEAR(glm::distance(rolling_->rb->position(), to), 0, 0.15f);
    EXPECT_NEAR(rolling_->spin(), rolling_->speedRolling * rolling_->timeReach, 10);
    // Four times the mass it was made with, however often it rolls.
    EXPECT_FLOAT_EQ(rolling_->rb->mass, Rolling::kRestMassFactor * mass);
  }
  EXPECT_EQ(Count("rolling start"), 2u);
  EXPECT_EQ(Count("rolling end"), 2u);
}

TEST_F(HazardsTest, TheWaterfallStepsThroughItsSheetWhileTheCameraSeesIt) {
  auto* renderer = texture_->GetComponent<engine::Renderer>();
  ASSERT_TRUE(renderer->isVisible());
  struct Grid {
    int x, y;
  };
  for (const Grid g : {Grid{24, 1}, Grid{4, 4}}) {
    SCOPED_TRACE(g.x * 100 + g.y);
    texture_->uvAnimationTilex = g.x;
    texture_->uvAnimationTileY = g.y;
    for (int frame = 0; frame < 30; ++frame) {
      Step(1);
      const int i = static_cast<int>(std::floor(ctx_.clock().timeExact() * 60)) % (g.x * g.y);
      const engine::Material& mat = renderer->material();
      EXPECT_FLOAT_EQ(mat.GetTextureOffset("_MainTex").x, static_cast<float>(i % g.x) / g.x);
      EXPECT_FLOAT_EQ(mat.GetTextureOffset("_MainTex").y,
                      1 - 1.0f / g.y - static_cast<float>(i / g.x) / g.y);
      EXPECT_EQ(mat.GetTextureScale("_MainTex"), engine::Vec2(1.0f / g.x, 1.0f / g.y));
    }
  }
  EXPECT_EQ(texture_->framesPerSecond, 60);
}

TEST_F(HazardsTest, TheWaterfallStopsOutOfViewAndSaysSo) {
  std::vector<std::string> said;
  texture_->eventos[0].AddListener([&] { said.push_back("seen"); });
  texture_->eventos[1].AddListener([&] { said.push_back("unseen"); });
  auto* renderer = texture_->GetComponent<engine::Renderer>();
  texture_->transform().SetPosition({0, 1, -20});  // behind the camera
  Step(1);
  EXPECT_FALSE(renderer->isVisible());
  const engine::Vec2 still = renderer->material().GetTextureOffset("_MainTex");
  Step(7);
  EXPECT_EQ(renderer->material().GetTextureOffset("_MainTex"), still);
  texture_->transform().SetPosition({0, 1, 60});
  Step(1);
  EXPECT_NE(renderer->material().GetTextureOffset("_MainTex"), still);
  EXPECT_EQ(said, (std::vector<std::string>{"unseen", "seen"}));
  // A sheet left without frames, while it plays or when it comes into view, stays still and
  // says why.
  for (const int tiles : {0, -3}) {
    SCOPED_TRACE(tiles);
    log_.Clear();
    texture_->uvAnimationTilex = tiles;
    Step(1);
    const engine::Vec2 stopped = renderer->material().GetTextureOffset("_MainTex");
    texture_->transform().SetPosition({0, 1, -20});
    Step(1);
    texture_->transform().SetPosition({0, 1, 60});
    Step(3);
    EXPECT_EQ(renderer->material().GetTextureOffset("_MainTex"), stopped);
    EXPECT_EQ(log_.Count("the texture stays still"), 2u);
    // A grid with frames plays again from the next time it comes into view.
    texture_->uvAnimationTilex = 24;
    texture_->transform().SetPosition({0, 1, -20});
    Step(1);
    texture_->transform().SetPosition({0, 1, 60});
    Step(2);
    EXPECT_NE(renderer->material().GetTextureOffset("_MainTex"), stopped);
  }
}

}  // namespace
}  // namespace cumbre::test
