/*
 * Runs a play clock that advances by the clock's delta while playing, then wraps or stops at the
 * end of a cycle. Deactivation resets it, so a reactivated system starts again from zero.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Clock.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Registry.h"

namespace engine {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Method("Play", &ParticleSystem::Play).Method("Stop", &ParticleSystem::Stop);
}

void ParticleSystem::OnActivate() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDeactivate() {
  Stop();
}

void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0;
}

void ParticleSystem::Stop() {
  playing_ = false;
  time_ = 0;
}

void ParticleSystem::Tick() {
  if (!playing_) return;
  time_ += clock().deltaTime();
  if (time_ < duration) return;
  // A zero or negative duration leaves no cycle to wrap into, so even a looping system stops. With
  // duration 5, a time of 5.2 wraps to 0.2, keeping the overshoot.
  if (loop && duration > 0) {
    time_ = Repeat(time_, duration);
    return;
  }
  Stop();
}

}  // namespace engine
