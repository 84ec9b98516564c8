#pragma once
// A sound emitter on a scene object. Headless, it keeps time with its clip (at its pitch, in
// real time, paused with the listener) and knows how loud it reaches the listener; every play is
// logged and journalled so tests and the runner can tell what sounded.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Rolloff.h"
#include "engine/audio/SampleStream.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace engine {

class AudioSource : public Component {
 public:
  // Scene fields.
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; 0 holds the sound
  bool loop = false;
  bool playOnAwake = true;  // plays its clip on activation
  bool mute = false;
  float spatialBlend = 0;  // 0 = 2D (no distance fading), 1 = fully 3D
  float minDistance = 1;
  float maxDistance = 500;
  RolloffMode rolloffMode = RolloffMode::Logarithmic;
  AnimationCurve customRolloff;  // over distance / maxDistance
  float spread = 0;              // degrees, kept for a renderer of sound
  std::string outputMixerGroup;  // opaque to the headless mixer
  bool ignoreListenerPause = false;
  AssetRef<AudioClip> clip;  // a clip of the client's asset registry

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  // Plays `clip` from its start, replacing what it played; logs a warning without a clip.
  void Play();
  // Plays `oneShot` once over whatever plays, without touching `clip`.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  // Plays `stream` until Stop or another stream, beside any clips. Headless, what it plays is
  // kept (at the gain the listener hears) for TakeOutput.
  void PlayStream(std::shared_ptr<SampleStream> stream);
  // The stream's samples played since the last call, scaled by the audible gain; at most the
  // last kMaxOutputSeconds are kept.
  std::vector<float> TakeOutput();
  static constexpr int kMaxOutputSeconds = 10;
  // Stops everything, one-shots and the stream included.
  void Stop();
  bool isPlaying() const { return !voices_.empty() || stream_ != nullptr; }
  // Seconds into the clip started by Play (0 when it is not playing).
  float time() const;

  // The gain the listener hears: 0 when silent (not playing, muted, no listener, paused).
  float audibleGain() const;
  // The distance fading alone at `distance` from the listener, in 0..1.
  float DistanceGain(float distance) const;

  // Called by the AudioSystem once per frame with the real frame time.
  void Advance(float realDt, bool listenerPaused);

  static void Describe(TypeBuilder<AudioSource>& t);

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float time = 0;
    float volumeScale = 1;
    bool oneShot = false;
  };

  void Start(std::shared_ptr<const AudioClip> sound, float volumeScale, bool oneShot);
  void AdvanceStream(float realDt);

  std::vector<Voice> voices_;
  std::shared_ptr<SampleStream> stream_;
  double streamSamplesDue_ = 0;  // the part of a sample the stream owes the next frame
  std::vector<float> output_;
};

}  // namespace engine
