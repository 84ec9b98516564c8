/*
 * Checks how loud sources are heard, how long they play and what they report about it. The first
 * test works on the distance curves alone; the fixture then puts a listener and a source in one
 * context, where Step moves playback on by real time and audibleGain gives the loudness at the
 * listener. Further tests cover the sound log and journal, sources loaded from scenes, and sample
 * streams whose output is collected with TakeOutput.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {
namespace {

TEST(RolloffTest, GainAtDistanceForEachMode) {
  // Custom curves run over distance divided by the maximum: 5 of 10 reads this curve at 0.5. The
  // table keeps pointers to both curves, so they have to outlive it.
  const AnimationCurve falling = AnimationCurve::Linear(0, 1, 1, 0);
  const AnimationCurve tooLoud = AnimationCurve::Linear(0, 3, 1, 3);
  struct Case {
    const char* name;
    Rolloff rolloff;
    float distance;
    float expected;
  };
  // Logarithmic gain is the minimum divided by the distance: 2 / 10 = 0.2. Beyond the maximum it
  // holds its last value, 2 / 20 = 0.1. Linear gain falls evenly between the two: (12 - 7) / 10 =
  // 0.5. With the maximum below the minimum that formula would give (1 - 6) / (1 - 5) = 1.25, so
  // this case has to be caught and give 0.
  const Case cases[] = {
      {"log inside min", {RolloffMode::Logarithmic, 2, 20}, 1, 1},
      {"log at min", {RolloffMode::Logarithmic, 2, 20}, 2, 1},
      {"log twice min", {RolloffMode::Logarithmic, 2, 20}, 4, 0.5f},
      {"log five times min", {RolloffMode::Logarithmic, 2, 20}, 10, 0.2f},
      {"log stops fading at max", {RolloffMode::Logarithmic, 2, 20}, 40, 0.1f},
      {"linear inside min", {RolloffMode::Linear, 2, 12}, 1, 1},
      {"linear halfway", {RolloffMode::Linear, 2, 12}, 7, 0.5f},
      {"linear at max", {RolloffMode::Linear, 2, 12}, 12, 0},
      {"linear beyond max", {RolloffMode::Linear, 2, 12}, 30, 0},
      {"linear with max below min", {RolloffMode::Linear, 5, 1}, 6, 0},
      {"custom halfway", {RolloffMode::Custom, 1, 10, &falling}, 5, 0.5f},
      {"custom beyond max holds the last key", {RolloffMode::Custom, 1, 10, &falling}, 20, 0},
      {"custom is clamped to 1", {RolloffMode::Custom, 1, 10, &tooLoud}, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.rolloff.GainAt(c.distance), c.expected, 1e-5f);
  }
}

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : scope_(ctx_) {
    RegisterAudioTypes();
    listener_ = ctx_.world().CreateObject("Camera")->AddComponent<AudioListener>();
    source_ = ctx_.world().CreateObject("Speaker")->AddComponent<AudioSource>();
    source_->clip = AssetRef<AudioClip>("jump", jump_);
  }

  void Steps(int frames, float dt) {
    for (int i = 0; i < frames; ++i) ctx_.Step(dt);
  }

  // The timing tests count on these lengths: 1 s for jump and 0.5 s for step.
  std::shared_ptr<AudioClip> jump_ = std::make_shared<AudioClip>(AudioClip{"jump", 1.0f});
  std::shared_ptr<AudioClip> step_ = std::make_shared<AudioClip>(AudioClip{"step", 0.5f});
  // The context is declared before the scope that refers to it, so it also outlives that scope.
  Context ctx_;
  ContextScope scope_;
  AudioListener* listener_;
  AudioSource* source_;
};

TEST_F(AudioTest, AudibleGainMixesTwoAndThreeDimensions) {
  source_->volume = 0.5f;
  source_->minDistance = 2;
  source_->maxDistance = 20;
  source_->transform().SetPosition({0, 0, 4});  // distance gain 0.5
  AudioListener::SetVolume(0.8f);
  EXPECT_EQ(source_->audibleGain(), 0.0f);  // not playing
  source_->Play();
  struct Case {
    float blend;
    float expected;
  };
  // The base is 0.5 * 0.8 = 0.4. At blend 0 distance does not matter; at 1 it halves the gain to
  // 0.2; at 0.5 the factor is the mean of 1 and 0.5, so 0.4 * 0.75 = 0.3.
  for (const Case& c : {Case{0, 0.4f}, Case{1, 0.2f}, Case{0.5f, 0.3f}}) {
    SCOPED_TRACE(c.blend);
    source_->spatialBlend = c.blend;
    EXPECT_NEAR(source_->audibleGain(), c.expected, 1e-5f);
  }
  source_->mute = true;
  EXPECT_EQ(source_->audibleGain(), 0.0f);
  source_->mute = false;
  listener_->object().SetActive(false);  // nobody hears
  EXPECT_EQ(source_->audibleGain(), 0.0f);
}

TEST_F(AudioTest, IsPlayingFollowsTheClipLengthAtItsPitch) {
  source_->Play();
  Steps(3, 0.25f);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_FLOAT_EQ(source_->time(), 0.75f);
  ctx_.Step(0.25f);
  EXPECT_FALSE(source_->isPlaying());

  // At double pitch the one-second clip is over after 0.5 s, which is two steps instead of four.
  source_->pitch = 2;
  source_->Play();
  ctx_.Step(0.25f);
  EXPECT_TRUE(source_->isPlaying());
  ctx_.Step(0.25f);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioTest, SoundKeepsRealTimeAndWaitsForTheListenerPause) {
  ctx_.clock().SetTimeScale(0);  // a paused game still sounds
  source_->Play();
  Steps(2, 0.25f);
  EXPECT_FLOAT_EQ(source_->time(), 0.5f);
  AudioListener::SetPause(true);
  // A whole second goes by during the pause, enough to end the clip if its time were still
  // running. The 0.5 s still left is played after the pause.
  Steps(4, 0.25f);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_EQ(source_->audibleGain(), 0.0f);
  // No step runs while this is on, so it changes what is heard but not the playback time.
  source_->ignoreListenerPause = true;
  EXPECT_GT(source_->audibleGain(), 0.0f);
  source_->ignoreListenerPause = false;
  AudioListener::SetPause(false);
  Steps(2, 0.25f);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioTest, LoopsOneShotsAndStop) {
  source_->loop = true;
  source_->Play();
  Steps(10, 0.25f);
  EXPECT_TRUE(source_->isPlaying());
  // Ten steps make 2.5 s, which is 0.5 s into the third round of the one-second clip.
  EXPECT_FLOAT_EQ(source_->time(), 0.5f);
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());

  // A one-shot keeps the source's own clip in place and ends after its 0.5 s although loop is
  // still on.
  source_->PlayOneShot(step_, 0.5f);
  EXPECT_EQ(source_->clip.shared(), jump_);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_NEAR(source_->audibleGain(), 0.5f, 1e-6f);
  Steps(2, 0.25f);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioTest, DeactivationStopsAndActivationPlaysOnAwake) {
  source_->Play();
  // Deactivating ends the sound instead of pausing it. That it plays again afterwards is due to
  // playOnAwake, as the second half shows by switching it off.
  source_->object().SetActive(false);
  EXPECT_FALSE(source_->isPlaying());
  source_->object().SetActive(true);  // playOnAwake with a clip
  EXPECT_TRUE(source_->isPlaying());
  source_->playOnAwake = false;
  source_->SetEnabled(false);
  source_->SetEnabled(true);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioTest, PlaysAreLoggedAndJournalled) {
  std::vector<nlohmann::json> records;
  // The sink writes into a local vector, so it has to be removed before the vector goes away; the
  // context lives longer than this test body.
  ctx_.journal().SetSink([&](const nlohmann::json& r) { records.push_back(r); });
  log::Capture capture;
  source_->transform().SetPosition({1, 2, 3});
  source_->outputMixerGroup = "global";
  source_->spatialBlend = 1;
  source_->Play();
  source_->PlayOneShot(step_);
  EXPECT_TRUE(capture.Contains("play sound 'jump' on 'Speaker' at (1.00, 2.00, 3.00)"));
  EXPECT_TRUE(capture.Contains("play sound 'step'"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["kind"], "sound");
  EXPECT_EQ(records[0]["clip"], "jump");
  EXPECT_EQ(records[0]["mixerGroup"], "global");
  EXPECT_EQ(records[1]["oneShot"], true);
  // Each record says how loud the listener hears the source as it starts.
  // (logarithmic from 1 m; the listener is at the origin)
  EXPECT_FLOAT_EQ(records[0]["gain"].get<float>(), 1 / std::sqrt(14.0f));
  EXPECT_EQ(records[0]["spatialBlend"], 1);
  EXPECT_EQ(records[0]["maxDistance"], source_->maxDistance);

  source_->clip = {};
  // Without a clip nothing starts: a warning is logged and the journal still holds two records.
  source_->Play();
  EXPECT_TRUE(capture.Contains("audio source has no clip to play"));
  EXPECT_EQ(records.size(), 2u);
  ctx_.journal().SetSink(nullptr);  // the records go before the context
}

TEST_F(AudioTest, OneListenerPerClient) {
  log::Capture capture;
  ctx_.world().CreateObject("Second")->AddComponent<AudioListener>();
  EXPECT_TRUE(capture.Contains("a second audio listener"));
  source_->Play();
  source_->spatialBlend = 1;
  source_->rolloffMode = RolloffMode::Linear;
  source_->maxDistance = 10;
  listener_->transform().SetPosition({0, 0, 5});  // the first listener is the one heard
  // The first listener is 5 units away, so the gain is 1 - (5 - 1) / (10 - 1) = 5/9. The second
  // one stands at the source and would have given 1.
  EXPECT_NEAR(source_->audibleGain(), 1 - 4.0f / 9.0f, 1e-5f);
}

TEST(AudioSceneTest, SourcesLoadTheirClipAndRolloffFromScenes) {
  Context ctx;
  ContextScope scope(ctx);
  RegisterAudioTypes();
  // Scenes refer to clips by name, so the clip has to be registered before the load; "thunder" is
  // not, and that load throws.
  AssetRegistry::Of(ctx).Add("wind", std::make_shared<AudioClip>(AudioClip{"wind", 4}));
  const auto scene = [](const std::string& clip) {
    nlohmann::json fields = nlohmann::json::parse(R"({"playOnAwake": false, "spatialBlend": 1,
      "maxDistance": 10, "rolloffMode": "Custom",
      "customRolloff": {"keys": [[0, 1, -1, -1], [1, 0, -1, -1]]}})");
    fields["clip"] = clip;
    return nlohmann::json{
        {"scene", "S"},
        {"objects",
         {{{"id", "speaker"}, {"components", {{{"type", "AudioSource"}, {"fields", fields}}}}}}}};
  };
  LoadScene(ctx, scene("wind"), "scenes/s.json");
  auto* source = ctx.world().Find("speaker")->GetComponent<AudioSource>();
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip->length, 4.0f);
  EXPECT_EQ(source->rolloffMode, RolloffMode::Custom);
  // 2.5 of 10 reads the falling curve at 0.25, which gives 0.75.
  EXPECT_NEAR(source->DistanceGain(2.5f), 0.75f, 1e-5f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_THROW(LoadScene(ctx, scene("thunder"), "scenes/s.json"), SceneError);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A stream of a constant level, counting what it was asked for.
struct Constant : SampleStream {
  float level = 0.5f;
  size_t read = 0;
  // Counts the samples asked for, which lets a test see whether the source is still pulling from
  // the stream or holding it.
  void Read(std::span<float> out) override {
    std::fill(out.begin(), out.end(), level);
    read += out.size();
  }
};

TEST_F(AudioTest, AStreamPlaysInRealTimeAtTheGainTheListenerHears) {
  auto stream = std::make_shared<Constant>();
  source_->volume = 0.5f;
  source_->PlayStream(stream);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_EQ(source_->audibleGain(), 0.5f);
  Steps(3, 0.01f);
  std::vector<float> played = source_->TakeOutput();
  // Each step of 0.01 s yields a hundredth of the sample rate. The samples are scaled by the gain:
  // level 0.5 times volume 0.5 is 0.25.
  ASSERT_EQ(played.size(), 3u * SampleStream::kSampleRate / 100);
  EXPECT_FLOAT_EQ(played.front(), 0.25f);
  EXPECT_TRUE(source_->TakeOutput().empty()) << "taken once";

  source_->mute = true;
  Steps(1, 0.01f);
  // A muted source keeps its pace: it delivers the full 480 samples for the step, all of them
  // silent.
  played = source_->TakeOutput();
  EXPECT_EQ(played.size(), 480u);
  EXPECT_EQ(*std::max_element(played.begin(), played.end()), 0.0f);

  AudioListener::SetPause(true);
  const size_t before = stream->read;
  Steps(2, 0.01f);
  EXPECT_EQ(stream->read, before) << "a paused listener holds the stream";
  AudioListener::SetPause(false);

  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());
  Steps(1, 0.01f);
  // After Stop the stream is no longer read, even though frames go on.
  EXPECT_EQ(stream->read, before);
}

TEST_F(AudioTest, AStreamKeepsAtMostItsLastSecondsOfOutput) {
  source_->PlayStream(std::make_shared<Constant>());
  // Nobody collects the output here, so it would grow with every step; two seconds beyond the
  // limit show that it is capped.
  Steps(AudioSource::kMaxOutputSeconds + 2, 1.0f);
  EXPECT_EQ(source_->TakeOutput().size(),
            size_t{AudioSource::kMaxOutputSeconds} * SampleStream::kSampleRate);
}

}  // namespace
}  // namespace engine
