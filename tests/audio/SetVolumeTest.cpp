/*
 * Checks timed glides of a source's volume, its volume modifier and its range, and of the
 * listener's master volume. The fixture puts a looping source and its volume control on one
 * object, with glide times of one second for volume and two for range. The tests make a request,
 * step half the glide and compare with the midpoint, then step just past the end and expect the
 * exact target. What is heard is the base volume times the modifier, and several tests follow the
 * two separately.
 */
#include <gtest/gtest.h>

#include "audio/SetListener.h"
#include "audio/SetVolume.h"
#include "engine/core/Ref.h"
#include "tests/audio/AudioScene.h"

namespace cumbre::test {
namespace {

using engine::AudioSource;

class SetVolumeTest : public AudioScene {
 protected:
  // A looping source beside the listener (so its gain is its volume) and its volume control.
  SetVolume* Music(float startVolume, bool playing, void (*configure)(SetVolume&) = nullptr) {
    engine::World::Construction construction(world());
    engine::Object* o = world().CreateObject("Music");
    source = o->AddComponent<AudioSource>();
    // A looping clip does not run out, so when a source stops in these tests it is the volume
    // control that stopped it.
    source->clip = Clip("music", 60);
    source->loop = true;
    source->playOnAwake = playing;
    source->volume = startVolume;
    volume = o->AddComponent<SetVolume>();
    volume->TimeToReach = 1;
    volume->timeToReachDis = 2;
    // Runs while construction is still open, so settings read at creation, such as autoSetVol, are
    // in place in time. Being a plain function pointer, it takes lambdas without captures only.
    if (configure) configure(*volume);
    return volume;
  }
  void SetUp() override { Frames(1); }  // requests come from inside frames

  // Both pointers belong to the latest Music() call and dangle once its object is destroyed.
  AudioSource* source = nullptr;
  SetVolume* volume = nullptr;
};

TEST_F(SetVolumeTest, AFadeInStartsAStoppedSourceGlidesLinearlyAndEndsExactlyOnItsTarget) {
  Music(0, false);
  volume->SetVolumeTo(0.5f);
  EXPECT_TRUE(source->isPlaying());
  // The request starts the source but must not make its volume jump.
  EXPECT_EQ(source->volume, 0);
  Frames(30);
  // Half of the one second glide to 0.5 is 0.25; the tolerance is one frame's step, 0.5 * kDt.
  EXPECT_NEAR(source->volume, 0.25f, 0.5f * kDt + 1e-4f);
  EXPECT_NEAR(source->audibleGain(), source->volume, 1e-6f);
  // 61 frames in all, one more than the glide needs, so rounding in the summed time cannot leave
  // it unfinished. Exact equality then demands the target itself and not a near sum.
  Frames(31);
  EXPECT_EQ(source->volume, 0.5f);
  EXPECT_EQ(volume->sourceVolume, 0.5f);
  EXPECT_FALSE(volume->IsRoutineRunning("SetVolumeTo1"));
  // The glide's end is in the journal with what the listener hears from then on.
  const auto ends = Records("volume");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["object"], "Music");
  EXPECT_EQ(ends[0]["glide"], "volume");
  EXPECT_EQ(ends[0]["volume"], 0.5f);
  EXPECT_EQ(ends[0]["gain"], 0.5f);
}

TEST_F(SetVolumeTest, AFadeToSilenceStopsTheSourceOrRemovesTheObject) {
  for (const bool destruir : {false, true}) {
    SCOPED_TRACE(destruir ? "destruir" : "stop");
    // The unary plus turns the lambda into a function pointer; without it the conditional has no
    // common type with nullptr.
    Music(0.8f, true, destruir ? +[](SetVolume& v) { v.destruir = true; } : nullptr);
    // Turns false once the object is destroyed, so the test can tell before touching source or
    // volume, which would then dangle.
    const engine::Ref<engine::Object> music(&volume->object());
    volume->SetVolumeTo(0);
    // Two frames short of the end the volume is still about 0.8 * 2 / 60 = 0.027, so the source
    // must be playing; four frames later the glide is over.
    Frames(58);
    ASSERT_TRUE(music);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(source->volume, 0);
    Frames(4);
    EXPECT_EQ(static_cast<bool>(music), !destruir);
    if (!destruir) {
      EXPECT_FALSE(source->isPlaying());
      EXPECT_EQ(source->volume, 0);
      world().Destroy(music.get());
      Frames(1);
    }
  }
}

TEST_F(SetVolumeTest, AGlideTimeOfZeroIsInstant) {
  struct Case {
    const char* name;
    void (*request)(SetVolume&);
    float volume;
    float maxDistance;
  };
  // Each request sets its glide time to zero first. From a volume of 0.4, the modifier case hears
  // 0.4 * 0.5 = 0.2; 500 is the range the source has when nobody sets it.
  const Case cases[] = {
      {"volume", [](SetVolume& v) { v.SetTimeToReach(0), v.SetVolumeTo(0.7f); }, 0.7f, 500},
      {"modifier", [](SetVolume& v) { v.SetTimeToReachModifier(0), v.SetModifierValue(0.5f); },
       0.2f, 500},
      {"range", [](SetVolume& v) { v.SetTimeToReachDis(0), v.SetDisTo(30); }, 0.4f, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Music(0.4f, true);
    c.request(*volume);
    // No frame has been stepped since the request, so the change must have happened inside the
    // call.
    EXPECT_FLOAT_EQ(source->volume, c.volume);
    EXPECT_FLOAT_EQ(source->maxDistance, c.maxDistance);
    EXPECT_TRUE(source->isPlaying());
    world().Destroy(&volume->object());
    Frames(1);
  }
  auto* master = world().CreateObject("Master")->AddComponent<SetListener>();
  master->SetTimeToReach(0);
  master->SetAudioListener(0.3f);
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 0.3f);
}

TEST_F(SetVolumeTest, ABlockRefusesVolumeGlidesWithoutCuttingOneShortAndLeavesTheModifier) {
  Music(0, false);
  volume->SetVolumeTo(1);
  Frames(30);
  volume->Block(true);
  // Refused while the glide to 1 is halfway; that glide must neither turn round nor stop.
  volume->SetVolumeTo(0);
  Frames(31);
  EXPECT_EQ(source->volume, 1) << "the glide that was running went on to its end";
  volume->SetVolumeTo(0.2f);
  Frames(61);
  EXPECT_EQ(source->volume, 1);
  volume->SetTimeToReachModifier(0.5f);
  volume->SetModifierValue(0.5f);
  Frames(31);
  // The modifier still works under the block: 1 * 0.5.
  EXPECT_EQ(source->volume, 0.5f);
  volume->Block(false);
  volume->SetVolumeTo(0.2f);
  Frames(61);
  // Unblocked, the base reaches 0.2 and the modifier of 0.5 still applies, giving 0.1.
  EXPECT_FLOAT_EQ(source->volume, 0.1f);
}

TEST_F(SetVolumeTest, AModifierOfAHalfHalvesTheAudibleVolumeThroughoutAGlide) {
  Music(0, false);
  volume->SetTimeToReachModifier(0);
  volume->SetModifierValue(0.5f);
  volume->SetVolumeTo(0.8f);
  // 62 frames cover the whole one second glide and its end, so the product is checked on the way
  // and at rest.
  for (int i = 0; i < 62; ++i) {
    Frames(1);
    ASSERT_FLOAT_EQ(source->volume, volume->sourceVolume * 0.5f) << "frame " << i;
    ASSERT_NEAR(source->audibleGain(), source->volume, 1e-6f);
  }
  EXPECT_FLOAT_EQ(source->volume, 0.4f);
  // The modifier's own glide leaves the base volume alone and ends on its target.
  volume->SetTimeToReachModifier(1);
  volume->SetModifierValue(1);
  Frames(30);
  // Halfway from 0.5 to 1, within one frame's step.
  EXPECT_NEAR(volume->modifierValue, 0.75f, 0.5f * kDt + 1e-4f);
  EXPECT_FLOAT_EQ(volume->sourceVolume, 0.8f);
  Frames(31);
  EXPECT_EQ(volume->modifierValue, 1);
  EXPECT_FLOAT_EQ(source->volume, 0.8f);
  const auto ends = Records("volume");
  // The instant modifier change leaves a record too, followed by the volume glide and the
  // modifier's glide.
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[2]["glide"], "modifier");
  EXPECT_EQ(ends[2]["modifier"], 1);
  EXPECT_FLOAT_EQ(ends[2]["gain"].get<float>(), 0.8f);
}

TEST_F(SetVolumeTest, ASecondRequestContinuesFromTheVolumeReached) {
  Music(0, false);
  volume->SetVolumeTo(1);
  Frames(30);
  const float reached = source->volume;
  EXPECT_NEAR(reached, 0.5f, kDt + 1e-4f);
  volume->SetVolumeTo(0);
  EXPECT_FLOAT_EQ(source->volume, reached);
  Frames(30);
  // The new glide takes the full second again from about 0.5, so half a second later about 0.25 is
  // left.
  EXPECT_NEAR(source->volume, reached / 2, kDt + 1e-4f);
  Frames(31);
  EXPECT_EQ(source->volume, 0);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SetVolumeTest, TheRangeAndTheMasterVolumeGlideLinearlyToTheirTargetsExactly) {
  Music(0.5f, true, [](SetVolume& v) { v.timeToReachDis = 2; });
  source->maxDistance = 20;
  volume->SetDisTo(40);
  Frames(60);
  // The range covers 20 units in two seconds, so one second reaches 30; the tolerance is one
  // frame's step.
  EXPECT_NEAR(source->maxDistance, 30, 20 * kDt / 2 + 1e-3f);
  Frames(61);
  EXPECT_EQ(source->maxDistance, 40);

  auto* master = world().CreateObject("Master")->AddComponent<SetListener>();
  master->SetTimeToReach(1);
  master->SetAudioListener(0.2f);
  Frames(30);
  // Counted from a master volume of 1: 1 - 0.8 / 2 = 0.6.
  EXPECT_NEAR(engine::AudioListener::Volume(), 0.6f, 0.8f * kDt + 1e-4f);
  master->SetAudioListener(1);  // from the volume reached
  Frames(61);
  EXPECT_EQ(engine::AudioListener::Volume(), 1);
}

TEST_F(SetVolumeTest, AnAutomaticVolumeFadesInAtCreation) {
  Music(0, false, [](SetVolume& v) {
    v.autoSetVol = true;
    v.volume = 0.6f;
  });
  // No request was made and no frame stepped, so the fade was started during creation.
  EXPECT_TRUE(source->isPlaying());
  Frames(62);
  EXPECT_EQ(source->volume, 0.6f);
}

}  // namespace
}  // namespace cumbre::test
