/*
 * Calls a function once a frame with the share of a duration that has passed, ending on exactly 1.
 */
#include "camera/Glide.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace cumbre {

float GlideProgress(float elapsed, float duration) {
  // Keeps a zero duration out of the division; Glide then applies 1 at once, without waiting a
  // frame.
  if (duration <= 0) return 1;
  return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

engine::Routine Glide(const engine::Clock& clock, float duration,
                      std::function<void(float)> apply) {
  float elapsed = 0;
  for (float t = GlideProgress(0, duration); t < 1; t = GlideProgress(elapsed, duration)) {
    apply(t);
    elapsed += clock.deltaTime();
    co_await engine::WaitFrame{};
  }
  apply(1);
}

}  // namespace cumbre
