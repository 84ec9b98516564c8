#pragma once
// A linear glide of one value, run as a routine (or awaited by one). Each frame it hands `apply`
// the value reached so far, the start value on the first frame, and once `seconds` of frame time
// have passed it hands over `to` itself, so a glide always ends exactly on its target. A glide of
// 0 seconds or less applies `to` at once, before the caller's next line.
#include <functional>

#include "engine/core/Routine.h"

namespace engine {
class Clock;
}

namespace cumbre {

engine::Routine Glide(const engine::Clock& clock, float from, float to, float seconds,
                      std::function<void(float)> apply);

}  // namespace cumbre
