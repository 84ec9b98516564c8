/*
 * Registers the audio source and audio listener component types with the global Registry.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace engine {

void RegisterAudioTypes() {
  Registry::Global().Register<AudioSource>();
  Registry::Global().Register<AudioListener>();
}

}  // namespace engine
