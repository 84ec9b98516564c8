#pragma once
// A client's audio: its listener, its sources' playback clocks, the master volume and pause.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class AudioListener;
class AudioSource;
class Context;

class AudioSystem : public System {
 public:
  explicit AudioSystem(Context& context) : context_(context) {}
  // The client's system, installed on first use.
  static AudioSystem& Of(Context& context);

  void AddSource(AudioSource& source);
  void AddListener(AudioListener& listener);
  // The first active listener; a second one is reported once when it is created.
  AudioListener* listener() const;

  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool paused() const { return paused_; }
  void SetPause(bool paused) { paused_ = paused; }

  void LateFrame(float dt) override;

 private:
  Context& context_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  float volume_ = 1;
  bool paused_ = false;
};

}  // namespace engine
