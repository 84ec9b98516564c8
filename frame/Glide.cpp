/*
 * Runs a value over time as a coroutine that resumes once a frame. The ranged overload wraps the
 * progress one.
 */
#include "frame/Glide.h"

#include <algorithm>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/MathUtil.h"

namespace cumbre {

float GlideProgress(float elapsed, float duration) {
  if (duration <= 0) return 1;
  return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

engine::Routine Glide(const engine::Clock& clock, float duration,
                      std::function<void(float)> apply) {
  float elapsed = 0;
  // With a duration of 1 and frames of 0.25 s, `apply` gets 0, 0.25, 0.5, 0.75, then 1 after the
  // loop.
  for (float t = GlideProgress(0, duration); t < 1; t = GlideProgress(elapsed, duration)) {
    apply(t);
    elapsed += clock.deltaTime();
    co_await engine::WaitFrame{};
  }
  apply(1);
}

engine::Routine Glide(const engine::Clock& clock, float from, float to, float seconds,
                      std::function<void(float)> apply) {
  return Glide(clock, seconds, [from, to, apply = std::move(apply)](float t) {
    // Returns `to` itself at the end, so no rounding is left.
    apply(t >= 1 ? to : engine::Lerp(from, to, t));
  });
}

}  // namespace cumbre
