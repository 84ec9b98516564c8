#pragma once
// Glides stepped once a frame: the value shown in a frame is start + (target - start) * t with
// the t reached at the end of the previous frame, so the first frame shows the start. A glide
// always lands exactly on its target, and a duration of 0 or less lands there at once.
#include <functional>

#include "engine/core/Routine.h"

namespace engine {
class Clock;
}

namespace cumbre {

// Progress after `elapsed` seconds of a glide of `duration` seconds, in [0, 1]; 1 when the
// duration is 0 or less (never a division by zero, also while the game is paused).
float GlideProgress(float elapsed, float duration);

// Calls `apply` once a frame with the progress so far (0 on the first frame), then once with
// exactly 1. A duration of 0 or less calls it only with 1, before returning.
engine::Routine Glide(const engine::Clock& clock, float duration, std::function<void(float)> apply);

// The same for one value going from `from` to `to`: `apply` gets the value reached so far.
engine::Routine Glide(const engine::Clock& clock, float from, float to, float seconds,
                      std::function<void(float)> apply);

}  // namespace cumbre
