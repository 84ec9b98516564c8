/*
 * Keeps the playback clocks of one object's sounds and works out how loud they reach the listener.
 * Play and PlayOneShot both add a voice through Start. AudioSystem then calls Advance, which moves
 * the voices on, drops the finished ones and pulls the stream's due samples into output_, where
 * they wait for TakeOutput. audibleGain joins the voices, the scene fields and the system's
 * volume, pause and listener into one factor, used for the journal and for scaling the stream.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Field("customRolloff", &AudioSource::customRolloff)
      .Field("spread", &AudioSource::spread)
      .Field("outputMixerGroup", &AudioSource::outputMixerGroup)
      .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
  t.Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop);
}

void AudioSource::OnCreate() {
  AudioSystem::Of(context()).AddSource(*this);
}

void AudioSource::OnActivate() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDeactivate() {
  voices_.clear();
}

void AudioSource::Play() {
  if (!clip) {
    log::Warn("object '{}': audio source has no clip to play", object().name());
    return;
  }
  // Running one-shots are kept. Only Play adds voices that are not one-shots, so there is at most
  // one of them, which time() relies on.
  std::erase_if(voices_, [](const Voice& v) { return !v.oneShot; });
  Start(clip.shared(), 1, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    log::Warn("object '{}': audio source asked to play no clip once", object().name());
    return;
  }
  // A negative scale counts as 0, so the voice runs its time in silence. There is no upper limit:
  // a scale above 1 raises the gain.
  Start(std::move(oneShot), std::max(volumeScale, 0.0f), true);
}

void AudioSource::Start(std::shared_ptr<const AudioClip> sound, float volumeScale, bool oneShot) {
  const Vec3 p = transform().position();
  log::Info("play sound '{}' on '{}' at ({:.2f}, {:.2f}, {:.2f}) volume {:.2f}", sound->name,
            object().name(), p.x, p.y, p.z, volume * volumeScale);
  // Copied now because `sound` is moved into the voice on the next line, and the journal entry
  // still needs the name.
  const std::string name = sound->name;
  // The voice goes in before the journal entry is made: audibleGain returns 0 while nothing plays
  // and takes the voice's scale into account.
  voices_.push_back(Voice{std::move(sound), 0, volumeScale, oneShot});
  // What the listener hears of it as it starts, with the settings that made it so.
  context().journal().Record("sound", {{"clip", name},
                                       {"object", object().name()},
                                       {"position", {p.x, p.y, p.z}},
                                       {"volume", volume * volumeScale},
                                       {"gain", audibleGain()},
                                       {"spatialBlend", spatialBlend},
                                       {"minDistance", minDistance},
                                       {"maxDistance", maxDistance},
                                       {"oneShot", oneShot},
                                       {"mixerGroup", outputMixerGroup}});
}

void AudioSource::PlayStream(std::shared_ptr<SampleStream> stream) {
  stream_ = std::move(stream);
  // The fraction of a sample owed to the previous stream is not carried into the new one. Output
  // already made stays in output_ until it is taken.
  streamSamplesDue_ = 0;
}

std::vector<float> AudioSource::TakeOutput() {
  // The exchange leaves output_ empty, so each sample is handed out once.
  return std::exchange(output_, {});
}

void AudioSource::Stop() {
  voices_.clear();
  stream_.reset();
}

float AudioSource::time() const {
  for (const Voice& v : voices_) {
    if (!v.oneShot) return v.time;
  }
  return 0;
}

void AudioSource::Advance(float realDt, bool listenerPaused) {
  if (listenerPaused && !ignoreListenerPause) return;
  // The stream gets the plain frame time, not `step`: pitch changes how fast clips run but not the
  // stream.
  AdvanceStream(realDt);
  // A negative pitch moves the time forward just as its positive value does.
  const float step = realDt * std::abs(pitch);
  for (Voice& v : voices_) {
    v.time += step;
    // A clip of length 0 has no span to wrap into, so its time simply grows.
    if (loop && !v.oneShot && v.clip->length > 0) v.time = Repeat(v.time, v.clip->length);
  }
  // One-shots end at their clip's length even when `loop` is set. Clearing `loop` during play lets
  // the clip run on to its end and then drops it here.
  std::erase_if(
      voices_, [this](const Voice& v) { return (v.oneShot || !loop) && v.time >= v.clip->length; });
}

void AudioSource::AdvanceStream(float realDt) {
  if (!stream_) return;
  // Frames rarely hold a whole number of samples, so the rest is carried over. A frame of 0.0167 s
  // makes 801.6 due: 801 are read and 0.6 stays, and the next equal frame has 802.2 due and reads
  // 802. A negative frame time counts as 0, which keeps the count from going below zero.
  streamSamplesDue_ += std::max(realDt, 0.0f) * SampleStream::kSampleRate;
  const auto count = static_cast<size_t>(streamSamplesDue_);
  streamSamplesDue_ -= static_cast<double>(count);
  std::vector<float> samples(count);
  stream_->Read(samples);
  // One gain serves the whole block. A muted source still reads its stream and stores zeros, so
  // the stream keeps pace with real time.
  const float gain = audibleGain();
  for (float& sample : samples) sample *= gain;
  output_.insert(output_.end(), samples.begin(), samples.end());
  // 10 s at 48000 samples per second is 480000 samples; beyond that the oldest go first.
  constexpr size_t kKept = size_t{kMaxOutputSeconds} * SampleStream::kSampleRate;
  if (output_.size() > kKept) output_.erase(output_.begin(), output_.end() - kKept);
}

float AudioSource::DistanceGain(float distance) const {
  return Rolloff{rolloffMode, minDistance, maxDistance, &customRolloff}.GainAt(distance);
}

float AudioSource::audibleGain() const {
  if (!isPlaying() || mute) return 0;
  auto& audio = AudioSystem::Of(context());
  if (audio.paused() && !ignoreListenerPause) return 0;
  const AudioListener* listener = audio.listener();
  if (!listener) return 0;
  // The loudest voice decides, not the sum: one-shots scaled 0.3 and 0.5 give 0.5. A stream counts
  // as a voice of scale 1.
  float loudest = stream_ ? 1.0f : 0.0f;
  for (const Voice& v : voices_) loudest = std::max(loudest, v.volumeScale);
  const float distance = glm::distance(transform().position(), listener->transform().position());
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  // The blend mixes no fading with full distance fading: a distance gain of 0.2 at blend 0.5 gives
  // 0.6.
  const float spatial = Lerp(1.0f, DistanceGain(distance), blend);
  return audio.volume() * std::clamp(volume, 0.0f, 1.0f) * loudest * spatial;
}

}  // namespace engine
