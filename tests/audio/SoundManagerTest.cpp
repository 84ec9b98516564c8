/*
 * Checks how the sound player turns a request into a source in the world: where it sounds, which
 * template's settings it takes, which clip it picks, how loud it reaches the listener and how long
 * its object lives. Tests lay out templates first, then create the player, then play through a
 * shared helper and read both the returned transform and the journal. The listener stays at the
 * origin, so a sound's distance is simply the length of its position. The last test covers the
 * banks of impact clips kept by surface name.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "tests/audio/AudioScene.h"

namespace cumbre::test {
namespace {

using engine::AudioSource;
using engine::RolloffMode;
using engine::Vec3;
using nlohmann::json;

class SoundManagerTest : public AudioScene {
 protected:
  // Passes a null transform through as a null source, so a refused request can be caught by an
  // assertion on the result.
  AudioSource* Source(engine::Transform* sound) {
    return sound ? sound->object().GetComponent<AudioSource>() : nullptr;
  }
  // Plays from a list with no single clip to fall back on. Zero for the distances asks for the
  // template's own, and the final true starts the sound at once.
  engine::Transform* Play(Vec3 pos, const SoundManager::Clips& list, const std::string& name,
                          float volume = 1, float min = 0, float max = 0, float blend = 1) {
    return player->PlayClipAtPointOut(pos, volume, min, max, list, name, {}, blend, true);
  }
};

TEST_F(SoundManagerTest, ASoundAtExactlyZeroPlaysAtTheCameraAndAnyOtherPointPlaysThere) {
  engine::Object* eye = world().CreateObject("Eye");
  eye->transform().SetPosition({3, 1.5f, -4});
  Template("global");
  Player()->camara = &eye->transform();
  struct Case {
    Vec3 asked;
    Vec3 heard;
  };
  // The zero test is exact: a thousandth of a unit away already counts as a place of its own and
  // is not moved to the camera.
  const Case cases[] = {{{0, 0, 0}, {3, 1.5f, -4}}, {{0, 0, 0.001f}, {0, 0, 0.001f}}};
  for (const Case& c : cases) {
    journal.clear();
    engine::Transform* sound = Play(c.asked, {Clip("jump")}, "global");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->position(), c.heard);
    const auto played = Records("sound");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["position"], json::array({c.heard.x, c.heard.y, c.heard.z}));
  }
  // Without a camera of its own the player hears from the main camera.
  player->camara = {};
  // Created after the player, so the main camera has to be looked up when the sound is played and
  // not when the player is made.
  engine::Object* main = world().CreateObject("Main Camera");
  main->SetTag(engine::kMainCameraTag);
  main->transform().SetPosition({-2, 1, 6});
  main->AddComponent<engine::Camera>();
  EXPECT_EQ(Play({0, 0, 0}, {Clip("jump")}, "global")->position(), Vec3(-2, 1, 6));
}

TEST_F(SoundManagerTest, ATemplateGivesItsSettingsAndItsValuesWhereTheRequestSaysZero) {
  AudioSource* global = Template("global");
  global->volume = 0.8f;
  global->minDistance = 4;
  global->maxDistance = 25;
  global->rolloffMode = RolloffMode::Custom;
  global->customRolloff = engine::AnimationCurve::Linear(0, 1, 1, 0);
  global->spread = 40;
  global->spatialBlend = 0.7f;
  global->outputMixerGroup = "effects";
  Player();
  struct Case {
    float volume, min, max;
    float expectVolume, expectMin, expectMax;
  };
  // Zero stands for "use the template's value", number by number. The second row asks for a
  // minimum of 0 and a maximum of 60, so it gets the template's 4 and its own 60; the last row
  // takes all three from the template.
  const Case cases[] = {
      {0.3f, 50, 60, 0.3f, 50, 60},
      {0.3f, 0, 60, 0.3f, 4, 60},
      {0.3f, 50, 0, 0.3f, 50, 25},
      {0, 0, 0, 0.8f, 4, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.min << " " << c.max);
    AudioSource* s = Source(Play({1, 0, 1}, {Clip("jump")}, "global", c.volume, c.min, c.max,
                                 /*blend, not used with a template=*/0.1f));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object().name(), "global");
    EXPECT_FLOAT_EQ(s->volume, c.expectVolume);
    EXPECT_FLOAT_EQ(s->minDistance, c.expectMin);
    EXPECT_FLOAT_EQ(s->maxDistance, c.expectMax);
    EXPECT_EQ(s->rolloffMode, RolloffMode::Custom);
    // The template's curve falls from 1 to 0, so 0.5 at the middle shows that the curve came along
    // with the mode.
    EXPECT_FLOAT_EQ(s->customRolloff.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(s->spread, 40);
    // The template's 0.7 wins over the 0.1 passed in the request.
    EXPECT_FLOAT_EQ(s->spatialBlend, 0.7f);
    EXPECT_EQ(s->outputMixerGroup, "effects");
  }
}

TEST_F(SoundManagerTest, WithoutATemplateTheNumbersAreTakenAsGivenWithAWideSpread) {
  Player();
  // An empty effect name asks for no template; unlike an unknown name, it is not refused.
  AudioSource* s = Source(Play({1, 0, 1}, {Clip("door")}, "", 0.4f, 2, 9, 0.25f));
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->volume, 0.4f);
  EXPECT_FLOAT_EQ(s->minDistance, 2);
  EXPECT_FLOAT_EQ(s->maxDistance, 9);
  EXPECT_FLOAT_EQ(s->spatialBlend, 0.25f);
  EXPECT_FLOAT_EQ(s->spread, 180);
  EXPECT_EQ(s->object().name(), "");
}

// What the listener at the origin hears of a sound at a distance, template by template.
TEST_F(SoundManagerTest, TheGainAtTheListenerFollowsEachTemplatesRollOff) {
  const auto shape = [this](const char* name, RolloffMode mode, float blend) {
    AudioSource* t = Template(name);
    t->rolloffMode = mode;
    t->minDistance = 2;
    t->maxDistance = 12;
    t->spatialBlend = blend;
    // The curve runs over distance divided by maxDistance, and its end value of 0.2 shows that a
    // custom roll-off need not end in silence.
    t->customRolloff = engine::AnimationCurve::Linear(0, 1, 1, 0.2f);
  };
  shape("log", RolloffMode::Logarithmic, 1);
  shape("linear", RolloffMode::Linear, 1);
  shape("custom", RolloffMode::Custom, 1);
  shape("flat", RolloffMode::Linear, 0);
  shape("half", RolloffMode::Linear, 0.5f);
  Player();
  struct Case {
    const char* name;
    float distance;
    float volume;
    float gain;
  };
  // With distances of 2 and 12, logarithmic gives 2 / distance, so 8 at volume 0.5 is 0.25 * 0.5 =
  // 0.125, and it stops falling at 12. Linear at 7 is (12 - 7) / 10 = 0.5. Custom at 6 reads the
  // curve at 0.5, which is 0.6. A blend of 0 ignores distance, and a blend of 0.5 at 7 averages 1
  // and 0.5 into 0.75.
  const Case cases[] = {
      {"log", 1, 1, 1},          {"log", 4, 1, 0.5f},      {"log", 8, 0.5f, 0.125f},
      {"log", 30, 1, 2 / 12.0f}, {"linear", 2, 1, 1},      {"linear", 7, 1, 0.5f},
      {"linear", 12, 1, 0},      {"linear", 20, 1, 0},     {"custom", 6, 1, 0.6f},
      {"custom", 24, 1, 0.2f},   {"flat", 40, 0.6f, 0.6f}, {"half", 7, 1, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.distance);
    journal.clear();
    ASSERT_NE(Play({0, 0, c.distance}, {Clip("clang")}, c.name, c.volume), nullptr);
    const auto played = Records("sound");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["object"], c.name);
    EXPECT_NEAR(played[0]["gain"].get<float>(), c.gain, 1e-5f);
  }
  // The master volume scales what every sound reaches the listener with.
  engine::AudioListener::SetVolume(0.5f);
  journal.clear();
  Play({0, 0, 7}, {Clip("clang")}, "linear");
  // Linear at 7 gives 0.5, halved again by the master volume.
  EXPECT_NEAR(Records("sound").at(0)["gain"].get<float>(), 0.25f, 1e-5f);
}

TEST_F(SoundManagerTest, AListNeverRepeatsTheLastPickEvenAcrossListsAndOneClipAlwaysPlays) {
  Template("global");
  Player();
  const SoundManager::Clips three = {Clip("a"), Clip("b"), Clip("c")};
  const SoundManager::Clips other = {Clip("x"), Clip("y"), Clip("z")};
  std::vector<int> picks;
  std::set<std::string> heard;
  // Every fifth request uses the other list, so the rule is tested across changes of list as well
  // as within one.
  for (int i = 0; i < 300; ++i) {
    journal.clear();
    Play({1, 0, 0}, i % 5 == 0 ? other : three, "global");
    heard.insert(Records("sound").at(0)["clip"].get<std::string>());
    // The player keeps one last index for all lists: after "b", index 1, the other list may not
    // give "y" either. Two lists of equal length keep every index valid in both.
    if (!picks.empty()) {
      EXPECT_NE(player->numeroAnterior, picks.back()) << "pick " << i;
    }
    picks.push_back(player->numeroAnterior);
  }
  // The rule must not starve a clip: all six have to turn up in the 300 picks, which the fixed
  // seed makes repeatable.
  EXPECT_EQ(heard.size(), 6u);
  // With one clip the index has to repeat, so the rule gives way and the sound still plays.
  for (int i = 0; i < 5; ++i) {
    journal.clear();
    Play({1, 0, 0}, {Clip("only")}, "global");
    EXPECT_EQ(Records("sound").at(0)["clip"], "only");
  }
}

TEST_F(SoundManagerTest, TheSingleClipPlaysWhenTheListHasNoneAndTheObjectLivesForItsLength) {
  Template("local");
  Player();
  // One list has no entries, the other has one entry without a clip; both must fall back to the
  // single clip.
  const SoundManager::Clips unusable[] = {{}, {SoundManager::Clip{}}};
  for (const auto& list : unusable) {
    journal.clear();
    engine::Transform* sound =
        player->PlayClipAtPointOut({2, 0, 2}, 1, 0, 0, list, "local", Clip("creak", 0.5f), 1, true);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(Records("sound").at(0)["clip"], "creak");
    // The object is destroyed while frames run, so it is watched through a reference that turns
    // false instead of a raw pointer.
    const engine::Ref<engine::Transform> alive(sound);
    // Half a second is 30 frames: after 29 the sound is still there and playing, after 31 its
    // object is gone.
    Frames(29);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(Source(alive.get())->isPlaying());
    Frames(2);
    EXPECT_FALSE(alive);
  }
}

TEST_F(SoundManagerTest, APreparedSoundIsSilentKeepsItsClipAndBelongsToTheCaller) {
  Template("local");
  Player();
  engine::Transform* sound =
      player->PlayClipAtPointOut({2, 0, 2}, 0, 0, 0, {Clip("a")}, "local", Clip("hinge"), 1, false);
  ASSERT_NE(sound, nullptr);
  const engine::Ref<engine::Transform> kept(sound);
  // Ten times the length of the clip, so a removal timed to that length would have happened by
  // now.
  Seconds(5);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(Source(kept.get())->isPlaying());
  // A prepared sound holds the single clip, although the list offers a usable "a".
  EXPECT_EQ(Source(kept.get())->clip.name(), "hinge");
  EXPECT_TRUE(Records("sound").empty());
  // The caller may play it later: it then sounds where it was put.
  Source(kept.get())->Play();
  EXPECT_EQ(Records("sound").at(0)["clip"], "hinge");
}

TEST_F(SoundManagerTest, ARequestWithNothingToPlayOrAnUnknownTemplateLeavesNothingBehind) {
  Template("global");
  Player();
  struct Case {
    const char* name;
    SoundManager::Clips list;
    SoundManager::Clip single;
    std::string effect;
    const char* logged;
  };
  // The last row has a playable list and a playable single clip, so the unknown template alone is
  // the reason for refusing it.
  const Case cases[] = {
      {"no list, no clip", {}, {}, "global", "no clip to play"},
      {"an empty entry, no clip", {SoundManager::Clip{}}, {}, "global", "no clip to play"},
      {"a template the scene lacks", {Clip("a")}, Clip("b"), "missing", "no template source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    // New for each case, so a message logged by an earlier one cannot satisfy this check.
    engine::log::Capture capture;
    // Counted after the templates and the player exist, so any difference comes from the two
    // refused requests.
    const size_t before = ObjectCount();
    EXPECT_EQ(player->PlayClipAtPointOut({1, 0, 1}, 1, 0, 0, c.list, c.effect, c.single, 1, true),
              nullptr);
    // The variant that returns nothing has to refuse as well; it can be judged only by the object
    // count and the journal.
    player->PlayClipAtPoint({1, 0, 1}, 1, 0, 0, c.list, c.effect, c.single, 1);
    Frames(2);
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_TRUE(Records("sound").empty());
    EXPECT_TRUE(capture.Contains(c.logged));
  }
}

TEST_F(SoundManagerTest, TheImpactBanksAreFoundBySurface) {
  SoundManager* sm = nullptr;
  {
    // As a scene sets the banks before the creation hook runs.
    engine::World::Construction construction(world());
    // The scope is still open here, so the banks filled below are in place when the creation hook
    // runs at its closing brace. That is why the lookups by surface come after the block.
    sm = Player();
    sm->concreteImpactSound = {Clip("concrete")};
    sm->metalImpactSound = {Clip("metal")};
    sm->waterImpactSound = {Clip("splash")};
    sm->bodyImpactSound = {Clip("thud")};
  }
  struct Case {
    const char* surface;
    const char* clip;
  };
  const Case cases[] = {
      {"concreto", "concrete"}, {"metal", "metal"}, {"agua", "splash"}, {"body", "thud"}};
  for (const Case& c : cases) {
    // Stops the test before the first entry is read if a surface has no bank.
    ASSERT_EQ(sm->ImpactSound[c.surface].size(), 1u) << c.surface;
    EXPECT_EQ(sm->ImpactSound[c.surface][0].name(), c.clip);
  }
}

}  // namespace
}  // namespace cumbre::test
