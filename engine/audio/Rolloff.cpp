/*
 * Computes a gain from a distance by one of three fades. The limits are put in order first, so a
 * maxDistance below minDistance counts as equal to it.
 */
#include "engine/audio/Rolloff.h"

#include <algorithm>

namespace engine {

float Rolloff::GainAt(float distance) const {
  const float d = std::max(distance, 0.0f);
  const float near = std::max(minDistance, 0.0f);
  const float far = std::max(maxDistance, near);
  switch (mode) {
    case RolloffMode::Logarithmic:
      if (d <= near) return 1;
      // With near 2 and far 10, distance 8 gives 0.25, while 40 gives 2 / 10 = 0.2.
      return near / std::min(d, far);
    case RolloffMode::Linear:
      if (d <= near) return 1;
      if (d >= far) return 0;
      // The two returns above leave near < d < far, so the divisor is positive.
      return 1 - (d - near) / (far - near);
    case RolloffMode::Custom: {
      if (!curve) return 1;
      const float t = far > 0 ? d / far : 1.0f;
      return std::clamp(curve->Evaluate(t), 0.0f, 1.0f);
    }
  }
  return 1;
}

}  // namespace engine
