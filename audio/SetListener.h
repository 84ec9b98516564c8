#pragma once
// Glides the client's master volume, on the scene's requests; a new request replaces the glide
// in progress from the volume reached.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace cumbre {

class SetListener : public engine::Component {
 public:
  float TimeToReach = 0;  // seconds of a glide

  void SetAudioListener(float amount);
  void SetTimeToReach(float time) { TimeToReach = time; }

  static void Describe(engine::TypeBuilder<SetListener>& t);

 private:
  engine::Routine ISetAudioListener(float amount);
};

}  // namespace cumbre
