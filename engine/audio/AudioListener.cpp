/*
 * Passes everything on to a client's AudioSystem: creation adds the listener to its own context's
 * system, while the static volume and pause calls act on the current context's system and need no
 * listener object.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Context.h"

namespace engine {

void AudioListener::OnCreate() {
  AudioSystem::Of(context()).AddListener(*this);
}

float AudioListener::Volume() {
  return AudioSystem::Of(Context::Current()).volume();
}
void AudioListener::SetVolume(float volume) {
  AudioSystem::Of(Context::Current()).SetVolume(volume);
}
bool AudioListener::Paused() {
  return AudioSystem::Of(Context::Current()).paused();
}
void AudioListener::SetPause(bool paused) {
  AudioSystem::Of(Context::Current()).SetPause(paused);
}

}  // namespace engine
