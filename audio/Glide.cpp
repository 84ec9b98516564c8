/*
 * Spreads a change of value over frames by suspending once after each step.
 */
#include "audio/Glide.h"

#include "engine/core/Clock.h"
#include "engine/core/MathUtil.h"

namespace cumbre {

engine::Routine Glide(const engine::Clock& clock, float from, float to, float seconds,
                      std::function<void(float)> apply) {
  // With `seconds` 1 and frames of 0.4 s, `apply` gets the values at 0, 0.4 and 0.8 of the way,
  // then `to`. Testing `seconds > 0` first keeps the division from a zero divisor.
  for (float elapsed = 0; seconds > 0 && elapsed < seconds;) {
    apply(engine::Lerp(from, to, elapsed / seconds));
    elapsed += clock.deltaTime();
    co_await engine::WaitFrame{};
  }
  apply(to);
}

}  // namespace cumbre
