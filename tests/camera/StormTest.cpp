// Lightning storms on a hand-stepped clock and the client's seeded random source: automatic
// flashes at their intervals, the cued flash and its spot, cuts, stops and the thunder.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/rayo.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

constexpr float kStormDt = 0.05f;
const Vec3 kPlayerAt{3, 100, 20};
const Vec3 kCentre{0, 0, 50};

class StormTest : public ::testing::Test {
 protected:
  StormTest() : scope(ctx), scene(ctx) {
    // Makes the drawn intervals, spots and clips repeat from run to run.
    ctx.random().Seed(22);
    ctx.journal().SetSink([this](const nlohmann::json& r) {
      if (r.value("kind", "") == "sound") sounds.push_back(r);
    });
  }
  // The sink writes to sounds, which is declared last and so destroyed first; clearing the sink
  // here keeps a late record from reaching a dead vector.
  ~StormTest() override { ctx.journal().SetSink({}); }

  // The storm is set up by `configure` before its creation hook runs.
  template <class F>
  rayo* Storm(F configure) {
    engine::World::Construction construction(ctx.world());
    engine::World& world = ctx.world();
    player = world.CreateObject("Player");
    player->transform().SetPosition(kPlayerAt);
    engine::Object* centre = world.CreateObject("Centre");
    centre->transform().SetPosition(kCentre);
    camera = world.CreateObject("Camera");
    camera->transform().SetPosition({0, 2, 0});
    engine::Object* o = world.CreateObject("Storm");
    source = o->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->volume = 0.8f;
    // Cloud, bolt, aim and light are children of the storm's object and are not assigned to the
    // storm, which has to find them there itself.
    cloud = world.CreateObject("Cloud", o)->AddComponent<engine::Renderer>();
    bolt = world.CreateObject("Bolt", o)->AddComponent<engine::Renderer>();
    aim = world.CreateObject("Aim", o);
    light = world.CreateObject("Light", o)->AddComponent<engine::Light>();
    auto* storm = o->AddComponent<rayo>();
    storm->jugador = player;
    storm->camara = camera;
    storm->pos = centre;
    storm->tiempo = {2, 2};  // 0.5 s a flash
    storm->minMaxDistance = {10, 30};
    // Progress runs from 0 to 1 in ten steps of 0.1. At 0.4 the light curve gives 1 + 2 x 0.4 =
    // 1.8 and the bolt curve gives 0.4.
    storm->curvaParpadeoLuz = engine::AnimationCurve::Linear(0, 1, 1, 3);
    storm->curvaRayo = engine::AnimationCurve::Linear(0, 0, 1, 1);
    storm->sonido = {Clip("trueno 1"), Clip("trueno 2")};
    configure(*storm);
    return storm;
  }
  static engine::AssetRef<engine::AudioClip> Clip(const std::string& name) {
    return {name, std::make_shared<engine::AudioClip>(engine::AudioClip{name, 2})};
  }

  // Steps `seconds` and returns the game times at which a flash began to show.
  std::vector<float> FlashStarts(rayo& storm, float seconds) {
    std::vector<float> starts;
    bool lit = false;
    for (int i = 0; i < static_cast<int>(seconds / kStormDt); ++i) {
      ctx.world().Step(kStormDt);
      const bool now = light->object().activeSelf() && storm.ejecutar;
      // Only the change from dark to lit is recorded, so a flash lasting many steps counts once,
      // and two flashes need a dark step between them to count as two. The times are those of the
      // world clock, not counted from the call.
      if (now && !lit) starts.push_back(ctx.world().clock().time());
      lit = now;
    }
    return starts;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.world().Step(kStormDt);
  }
  bool Hidden() const {
    return !cloud->object().activeSelf() && !bolt->object().activeSelf() &&
           !light->object().activeSelf() && light->intensity == 0;
  }

  engine::Context ctx;
  engine::ContextScope scope;
  MapScene scene;
  engine::Object* player = nullptr;
  engine::Object* camera = nullptr;
  engine::Object* aim = nullptr;
  engine::AudioSource* source = nullptr;
  engine::Renderer* cloud = nullptr;
  engine::Renderer* bolt = nullptr;
  engine::Light* light = nullptr;
  std::vector<nlohmann::json> sounds;
};

TEST_F(StormTest, AZeroIntervalBoundKeepsTheStormFromStartingByItself) {
  rayo* storm = Storm([](rayo& s) {
    // The 12 s watched are more than twice the upper bound of 5, so a storm that took the 0 as an
    // ordinary bound would have flashed by then.
    s.intervaloTiempo = {0, 5};
    s.autoStart = true;
  });
  EXPECT_TRUE(FlashStarts(*storm, 12).empty());
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(cloud->object().activeSelf());
  EXPECT_FALSE(aim->activeSelf());
}

TEST_F(StormTest, AutomaticFlashesComeAtTheirIntervalsAroundThePlayer) {
  rayo* storm = Storm([](rayo& s) {
    s.intervaloTiempo = {1, 2};
    s.autoStart = true;
  });
  const std::vector<float> starts = FlashStarts(*storm, 20);
  ASSERT_GE(starts.size(), 6u);
  EXPECT_GE(starts[0], 1);
  // Two steps, 0.1 s, are allowed on top of the upper bound, since a flash can start and be seen
  // only on a step. Below, the same interval is measured from one start to the next.
  EXPECT_LE(starts[0], 2 + 2 * kStormDt);
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 1 - 1e-3f) << i;
    EXPECT_LE(starts[i] - starts[i - 1], 2 + 2 * kStormDt) << i;
  }
  EXPECT_EQ(sounds.size(), starts.size()) << "a thunder clap for each flash";
  EXPECT_FALSE(bolt->object().activeSelf()) << "automatic flashes without ShowRayo show no bolt";
}

TEST_F(StormTest, OnceFlashesOneTime) {
  rayo* storm = Storm([](rayo& s) {
    s.intervaloTiempo = {0.5f, 1};
    s.autoStart = true;
    s.once = true;
  });
  // At most about 1 s goes by before the first flash, which leaves some 9 s in which a second one
  // would show.
  EXPECT_EQ(FlashStarts(*storm, 10).size(), 1u);
}

TEST_F(StormTest, ACuedFlashRunsItsCurvesPlaysThunderAndEndsHidden) {
  rayo* storm = Storm([](rayo&) {});
  Frames(1);
  // The source starts at 0.8 and the clap is expected at 0.4, so Vol replaces the volume and does
  // not scale it to 0.32.
  storm->Vol(0.4f);
  storm->HandleRelampago(true);
  EXPECT_TRUE(storm->ejecutar) << "the flash is running from the request on";
  Frames(1);
  EXPECT_TRUE(cloud->object().activeSelf());
  EXPECT_TRUE(bolt->object().activeSelf());
  EXPECT_TRUE(light->object().activeSelf());
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_FLOAT_EQ(sounds[0]["volume"].get<float>(), 0.4f);
  const std::string clip = sounds[0]["clip"];
  EXPECT_TRUE(clip == "trueno 1" || clip == "trueno 2");
  // Height is taken from the player and the ground position from the centre: y lies in 114 to 118
  // and z in 40 to 80, the latter being the centre's 50 minus the 10 and plus the 30 of
  // minMaxDistance.
  const Vec3 at = storm->transform().position();
  EXPECT_NEAR(at.x, kCentre.x, 15);
  EXPECT_GE(at.y, kPlayerAt.y + 14);
  EXPECT_LE(at.y, kPlayerAt.y + 18);
  EXPECT_GE(at.z, kCentre.z - 10);
  EXPECT_LE(at.z, kCentre.z + 30);
  // The first step after the request shows progress 0, so these four bring it to 0.4.
  Frames(4);  // progress 0.1 a frame at 2 per second
  EXPECT_NEAR(light->intensity, 1 + 2 * 0.4f, 1e-4f);
  EXPECT_NEAR(bolt->material().GetFloat("_Evolution"), 0.4f, 1e-4f);
  const float angle = cloud->material().GetFloat("_Angle");
  EXPECT_TRUE(angle >= 0 && angle < 360 && angle == std::floor(angle));
  Frames(10);
  EXPECT_TRUE(Hidden());
  EXPECT_FALSE(storm->ejecutar);
}

TEST_F(StormTest, AFlashCutByANewOneLeavesTheNewOneToRunToItsEnd) {
  rayo* storm = Storm([](rayo&) {});
  Frames(1);
  storm->HandleRelampago(false);
  Frames(4);
  storm->HandleRelampago(true);
  Frames(5);
  EXPECT_TRUE(storm->ejecutar) << "0.25 s into the new flash";
  EXPECT_TRUE(bolt->object().activeSelf());
  // The new flash has its own 0.5 s: thirteen steps after its request the storm is dark again, and
  // the two claps show that both flashes had begun.
  Frames(8);
  EXPECT_FALSE(storm->ejecutar);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(StormTest, ACuedSpotTakesExactlyTheNextFlash) {
  rayo* storm = Storm([](rayo&) {});
  engine::Object* spot = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    spot = ctx.world().CreateObject("Spot");
  }
  // Lies outside the random range on each axis (x within 15 of 0, y from 114, z from 40), so
  // neither the match nor the later height can come about by chance.
  spot->transform().SetPosition({-40, 7, 3});
  Frames(1);
  storm->HandlePos(&spot->transform());
  storm->HandleRelampago(false);
  Frames(2);
  EXPECT_EQ(storm->transform().position(), spot->transform().position());
  Frames(12);
  EXPECT_FALSE(storm->handlePos);
  storm->HandleRelampago(false);
  Frames(2);
  EXPECT_GE(storm->transform().position().y, kPlayerAt.y + 14) << "random again";
}

// A stop during a flash used to leave the storm believing a flash still ran, so a restarted
// storm never flashed again.
TEST_F(StormTest, AStopDuringAFlashLetsARestartedStormFlashAgain) {
  rayo* storm = Storm([](rayo& s) { s.intervaloTiempo = {1, 1.5f}; });
  Frames(1);
  storm->HandleRelampago(true);
  Frames(3);
  storm->StopRayo(false);
  Frames(1);
  EXPECT_TRUE(Hidden());
  EXPECT_FALSE(storm->ejecutar);
  storm->HandleEjecutarRayo();
  // With intervals of 1 to 1.5 s, 4 s leave room for at least one flash if the storm is running
  // again.
  EXPECT_FALSE(FlashStarts(*storm, 4).empty());
}

TEST_F(StormTest, AStopWithANewFlashFlashesOnceWithABolt) {
  rayo* storm = Storm([](rayo&) {});
  Frames(1);
  // Stops the storm and asks for one flash with its bolt. The fifteen steps that follow are 0.75
  // s, longer than the 0.5 s flash, so it has ended by then, and the single clap shows that no
  // other came.
  storm->StopRayo(true);
  Frames(3);
  EXPECT_TRUE(storm->ejecutar);
  EXPECT_TRUE(bolt->object().activeSelf());
  Frames(12);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(sounds.size(), 1u);
}

}  // namespace
}  // namespace cumbre::test
