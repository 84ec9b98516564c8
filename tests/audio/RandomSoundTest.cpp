/*
 * Exercises two sound components through the journal of played sounds: one that plays clips from a
 * list on a timer, and one that plays a named pack on request. The fixture lays out two templates,
 * creates the sound player over them and steps a frame; the helpers then build the component under
 * a Construction scope and the tests call it directly. Time passes only when frames are stepped,
 * so the gaps can be checked to within a frame or two. The replay test builds its own fixtures to
 * compare seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/RandomSound.h"
#include "audio/SoundNpc.h"
#include "engine/core/Log.h"
#include "tests/audio/AudioScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

class RandomSoundTest : public AudioScene {
 protected:
  // The templates come first because the player is created over those already laid out. A played
  // sound carries its template's name, which the tests use to tell a Global sound from the other.
  explicit RandomSoundTest(uint64_t seed = 7) : AudioScene(seed) {
    Template("local")->spatialBlend = 1;
    Template("global")->spatialBlend = 1;
    Player();
    Frames(1);
  }

  RandomSound* Ambient(float interval, bool exact, bool begin) {
    // Held until the function returns, so the fields set below are in place before the component's
    // creation hook runs.
    engine::World::Construction construction(world());
    engine::Object* o = world().CreateObject("Wind");
    o->transform().SetPosition({4, 2, 20});
    ambient = o->AddComponent<RandomSound>();
    ambient->timeInterval = interval;
    ambient->noRandomTimeInterval = exact;
    ambient->beginWithSound = begin;
    ambient->volume = 0.7f;
    ambient->sonido = {Clip("gust 1", 2), Clip("gust 2", 2), Clip("gust 3", 2)};
    return ambient;
  }
  // Game times of the sounds played so far.
  std::vector<float> Times() const {
    std::vector<float> out;
    for (const auto& r : Records("sound")) out.push_back(r["time"].get<float>());
    return out;
  }

  RandomSound* ambient = nullptr;
};

// With an interval of 10, the spread case must give gaps of 5 to 15 seconds and the exact case
// gaps of 10.
TEST_F(RandomSoundTest, TheGapsFallWithinFiveSecondsOfTheIntervalOrAreExactWithoutSpread) {
  struct Case {
    bool exact;
    float low, high;
  };
  for (const Case& c : {Case{false, 5, 15}, Case{true, 10, 10}}) {
    SCOPED_TRACE(c.exact ? "exact" : "spread");
    journal.clear();
    Ambient(10, c.exact, false);
    Frames(1);  // the first tick
    ambient->HandleEjecutar();
    const float begun = ctx.clock().time();
    Seconds(300);
    std::vector<float> times = Times();
    // The slowest spread run waits 15 s plus up to two frames each time: 300 / 15.03 is just under
    // 20, so 19 sounds are certain.
    ASSERT_GE(times.size(), 19u);
    // Counting from the request makes the first wait a gap like the others.
    times.insert(times.begin(), begun);
    std::vector<float> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    // A sound waits one frame before the next wait begins.
    for (float gap : gaps) {
      EXPECT_GE(gap, c.low - 1e-3f);
      // One frame of slack is for a wait ending between two frames, the other for the frame after
      // a sound; the thousandth absorbs float rounding.
      EXPECT_LE(gap, c.high + 2 * kDt + 1e-3f);
    }
    const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
    // The bounds above would also accept a constant 10 seconds in the spread case, so the
    // variation itself is checked: under two frames when exact, over 3 seconds when spread.
    if (c.exact) {
      EXPECT_LT(*longest - *shortest, 2 * kDt);
    } else {
      EXPECT_GT(*longest - *shortest, 3) << "a seeded source still spreads the waits";
    }
    // Left alive, the first case's component would go on playing into the second case's journal.
    world().Destroy(&ambient->object());
    Frames(1);
  }
}

TEST_F(RandomSoundTest, BeginningWithASoundPlaysTheFirstAtOnceAndOnlyThatOne) {
  Ambient(10, true, true);
  Frames(1);
  ambient->HandleEjecutar();
  // No frame is stepped after the request, so the first sound must come from within the call
  // itself.
  EXPECT_EQ(Records("sound").size(), 1u);
  EXPECT_FALSE(ambient->beginWithSound);
  // 9.5 s and then 10.5 s bracket the 10 second wait: still one sound, then two.
  Seconds(9.5f);
  EXPECT_EQ(Records("sound").size(), 1u);
  Seconds(1);
  EXPECT_EQ(Records("sound").size(), 2u);
}

TEST_F(RandomSoundTest, EachSoundPlaysAtItsPlaceWithItsTemplateAndRunsTheEvent) {
  Ambient(2, true, true);
  engine::Object* beam = world().CreateObject("Beam");
  beam->transform().SetPosition({-3, 4, 60});
  int events = 0;
  ambient->evento.AddListener([&] { ++events; });
  ambient->typesound = TypeSound::Global;
  Frames(1);
  ambient->HandleEjecutar();
  // Set after the first sound has played, so that one is heard at the object's own place and the
  // second at the beam.
  ambient->refPos = &beam->transform();
  Seconds(2.1f);
  const auto played = Records("sound");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0]["position"], nlohmann::json::array({4, 2, 20}));
  EXPECT_EQ(played[1]["position"], nlohmann::json::array({-3, 4, 60}));
  for (const auto& p : played) {
    EXPECT_EQ(p["object"], "global");
    EXPECT_FLOAT_EQ(p["volume"].get<float>(), 0.7f);
    // The test sets no distances on the component or the template, so 6 and 15 are defaults of the
    // code under test.
    EXPECT_EQ(p["minDistance"], 6);
    EXPECT_EQ(p["maxDistance"], 15);
  }
  // Two picks in a row from the three gusts must differ.
  EXPECT_NE(played[0]["clip"], played[1]["clip"]);
  EXPECT_EQ(events, 2);
  // Stopped, it stays silent; started again, it waits its interval first.
  ambient->StopHandleEjecutar();
  // Five intervals long, so a wait that survived the stop would show up as a sound.
  Seconds(10);
  EXPECT_EQ(Records("sound").size(), 2u);
  ambient->HandleEjecutar();
  // The opening sound was used up by the first start, so this start has to wait 2 s; 2.1 s holds
  // one such wait and not two.
  Seconds(2.1f);
  EXPECT_EQ(Records("sound").size(), 3u);
}

TEST_F(RandomSoundTest, WithoutClipsAmbientSoundIsSilentAndSaysSo) {
  Ambient(1, true, true);
  ambient->sonido.clear();
  Frames(1);
  // Opened before the request, since the message is expected from the request or the frames after
  // it.
  engine::log::Capture capture;
  ambient->HandleEjecutar();
  Seconds(3);
  EXPECT_TRUE(Records("sound").empty());
  EXPECT_TRUE(capture.Contains("'Wind': no clips"));
}

// The same seed replays the same ambience.
TEST(RandomSoundReplayTest, TheSameSeedGivesTheSameSoundsAtTheSameTimes) {
  // Lets one test build several seeded scenes by hand. The empty TestBody is needed because the
  // gtest base class leaves it pure virtual.
  struct Run : RandomSoundTest {
    explicit Run(uint64_t seed) : RandomSoundTest(seed) {}
    void TestBody() override {}
    std::vector<nlohmann::json> Play() {
      Ambient(8, false, false);
      Frames(1);
      ambient->HandleEjecutar();
      Seconds(120);
      std::vector<nlohmann::json> out;
      for (const auto& r : Records("sound")) out.push_back({r["time"], r["clip"]});
      return out;
    }
  };
  // The temporary scene is gone at the end of the statement, so two contexts are never alive
  // together; what is compared is a copy of times and clips.
  const auto first = Run(42).Play();
  EXPECT_EQ(first, Run(42).Play());
  EXPECT_NE(first, Run(43).Play());
}

class SoundNpcTest : public RandomSoundTest {
 protected:
  // Builds a character with a mouth at (1, 1.6, 30) and two packs that differ in what the tests
  // compare: "greet" has two clips and no parent, "grunt" has one clip, a Global template, a
  // parent and a raised pitch.
  SoundNpc* Npc(bool startEnabled = true) {
    engine::World::Construction construction(world());
    engine::Object* o = world().CreateObject("Keeper");
    o->transform().SetPosition({1, 0, 30});
    mouth = world().CreateObject("Mouth", o);
    mouth->transform().SetLocalPosition({0, 1.6f, 0});
    npc = o->AddComponent<SoundNpc>();
    npc->StartEnable = startEnabled;
    RandomSoundNpc greet;
    greet.idPackSound = "greet";
    greet.sounds = {Clip("hello 1"), Clip("hello 2")};
    greet.pos = &mouth->transform();
    RandomSoundNpc grunt;
    grunt.idPackSound = "grunt";
    grunt.typeSound = TypeSound::Global;
    grunt.sounds = {Clip("hmm")};
    grunt.pos = &mouth->transform();
    grunt.parent = &mouth->transform();
    grunt.pitch = 1.3f;
    // The order matters: "greet" is first and so the current pack until another is chosen, and
    // "grunt" is read back as index 1.
    npc->randomSound = {greet, grunt};
    return npc;
  }
  std::vector<std::string> Clips() const {
    std::vector<std::string> out;
    for (const auto& r : Records("sound")) out.push_back(r["clip"]);
    return out;
  }

  SoundNpc* npc = nullptr;
  engine::Object* mouth = nullptr;
};

TEST_F(SoundNpcTest, APackOfTwoAlternatesAndAPackOfOneRepeatsItsClip) {
  Npc();
  for (int i = 0; i < 6; ++i) npc->PlaySoundNpc("greet");
  const auto greets = Clips();
  ASSERT_EQ(greets.size(), 6u);
  // With two clips, never repeating the last one means strict alternation.
  for (size_t i = 1; i < greets.size(); ++i) EXPECT_NE(greets[i], greets[i - 1]);
  journal.clear();
  for (int i = 0; i < 3; ++i) npc->PlaySoundNpc("grunt");
  EXPECT_EQ(Clips(), (std::vector<std::string>{"hmm", "hmm", "hmm"}));
}

TEST_F(SoundNpcTest, AnUnknownPackOrADisabledCharacterPlaysNothing) {
  Npc(/*startEnabled=*/false);
  EXPECT_FALSE(npc->enabled());
  npc->PlaySoundNpc("greet");
  npc->SetEnabled(true);
  npc->PlaySoundNpc("sing");
  EXPECT_TRUE(Records("sound").empty());
  // Shows that the silence so far came from the refusals and not from a broken setup.
  npc->PlaySoundNpc("greet");
  EXPECT_EQ(Records("sound").size(), 1u);
}

TEST_F(SoundNpcTest, APackWithAParentTravelsWithItAtItsPitchAndOneWithoutStaysPut) {
  Npc();
  npc->PlaySoundNpc("grunt");
  npc->PlaySoundNpc("greet");
  std::vector<engine::AudioSource*> sounds;
  // The search also returns the template sources; they do not play on awake, so the filter leaves
  // the two sounds just requested.
  for (auto* s : world().FindComponents<engine::AudioSource>()) {
    if (s->isPlaying()) sounds.push_back(s);
  }
  ASSERT_EQ(sounds.size(), 2u);
  // Told apart by template name, so the order of the search result does not matter.
  engine::AudioSource* grunt = sounds[0]->object().name() == "global" ? sounds[0] : sounds[1];
  engine::AudioSource* greet = grunt == sounds[0] ? sounds[1] : sounds[0];
  EXPECT_EQ(grunt->transform().parent(), &mouth->transform());
  EXPECT_EQ(grunt->transform().localPosition(), Vec3(0));
  EXPECT_FLOAT_EQ(grunt->pitch, 1.3f);
  EXPECT_EQ(greet->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(greet->pitch, 1);
  // The character moves from (1, 0, 30) to (2, 0, 32). The grunt rides on the mouth to (2, 1.6,
  // 32), while the greeting stays where it was played, at (1, 1.6, 30).
  npc->transform().SetPosition({2, 0, 32});
  EXPECT_EQ(grunt->transform().position(), Vec3(2, 1.6f, 32));
  EXPECT_EQ(greet->transform().position(), Vec3(1, 1.6f, 30));
}

TEST_F(SoundNpcTest, TheCurrentPackTakesAVolumeAndPlaysThroughTheGamesPlayer) {
  Npc();
  auto* other = world().CreateObject("Other")->AddComponent<SoundManager>();
  npc->sm = other;  // not used by the volume request
  npc->SetVolumenAndPlay(0.4f);
  // An unknown name must not get in the way of the valid choice that follows.
  npc->SetRandomSound("nobody");
  npc->SetRandomSound("grunt");
  npc->SetVolumenAndPlay(0.9f);
  const auto played = Records("sound");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_TRUE(played[0]["clip"] == "hello 1" || played[0]["clip"] == "hello 2");
  EXPECT_FLOAT_EQ(played[0]["volume"].get<float>(), 0.4f);
  EXPECT_EQ(played[1]["clip"], "hmm");
  EXPECT_FLOAT_EQ(played[1]["volume"].get<float>(), 0.9f);
  // The requested volume is also stored in the pack, not just used for that one sound.
  EXPECT_FLOAT_EQ(npc->randomSound[1].volumen, 0.9f);
  // With no packs left, the request must play nothing, so the count stays at two.
  npc->randomSound.clear();
  npc->SetVolumenAndPlay(1);
  EXPECT_EQ(Records("sound").size(), 2u);
}

}  // namespace
}  // namespace cumbre::test
