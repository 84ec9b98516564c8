#pragma once
// An emitter of particles; headless it keeps only whether it plays, for how long, in game time.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  // Scene fields.
  float duration = 5;  // seconds of one cycle
  bool loop = true;
  bool playOnAwake = true;

  void OnActivate() override;
  void OnDeactivate() override;
  void Tick() override;

  // Starts from the beginning, or keeps playing when it already does.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the current cycle.
  float time() const { return time_; }

  static void Describe(TypeBuilder<ParticleSystem>& t);

 private:
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace engine
