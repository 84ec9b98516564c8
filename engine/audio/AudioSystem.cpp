/*
 * Keeps one client's sources and listeners together with the master volume and pause. Both kinds
 * of component add themselves from OnCreate. Each LateFrame drops the source Refs that have become
 * empty, then advances the active sources, which come back here for volume, pause and listener
 * when they work out their gain.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem& AudioSystem::Of(Context& context) {
  if (auto* system = context.Find<AudioSystem>()) return *system;
  return context.Install<AudioSystem>(context);
}

void AudioSystem::AddSource(AudioSource& source) {
  sources_.emplace_back(&source);
}

void AudioSystem::AddListener(AudioListener& listener) {
  // Empty Refs go first, so a listener that no longer exists does not set off the warning below.
  std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return !l; });
  if (!listeners_.empty()) {
    log::Warn("object '{}': a second audio listener; the first active one is used",
              listener.object().name());
  }
  listeners_.emplace_back(&listener);
}

AudioListener* AudioSystem::listener() const {
  // Listeners are tried in the order they were added, and a disabled one is passed over without
  // losing its place.
  for (const auto& l : listeners_) {
    if (l && l->isActiveAndEnabled()) return l.get();
  }
  return nullptr;
}

void AudioSystem::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::LateFrame(float /*dt*/) {
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
  // Sound runs in real time: slowing the game does not slow it.
  const float realDt = context_.clock().unscaledDeltaTime();
  for (const auto& source : sources_) {
    if (source->isActiveAndEnabled()) source->Advance(realDt, paused_);
  }
}

}  // namespace engine
