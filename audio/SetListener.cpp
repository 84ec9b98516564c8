/*
 * Moves the listener's volume to a requested level through one named routine, so two glides never
 * pull at it together.
 */
#include "audio/SetListener.h"

#include "engine/audio/AudioListener.h"
#include "frame/Glide.h"

namespace cumbre {

void SetListener::SetAudioListener(float amount) {
  RestartRoutine("ISetAudioListener", ISetAudioListener(amount));
}

engine::Routine SetListener::ISetAudioListener(float amount) {
  const float start = engine::AudioListener::Volume();
  // The restart has already ended the older glide, so asking for the volume just reached holds it
  // there.
  if (start == amount) co_return;
  // `TimeToReach` is copied when the glide begins; SetTimeToReach affects the next request.
  co_await Glide(clock(), start, amount, TimeToReach, &engine::AudioListener::SetVolume);
}

void SetListener::Describe(engine::TypeBuilder<SetListener>& t) {
  t.Field("TimeToReach", &SetListener::TimeToReach);
  t.Method("SetAudioListener", &SetListener::SetAudioListener)
      .Method("SetTimeToReach", &SetListener::SetTimeToReach);
}

}  // namespace cumbre
