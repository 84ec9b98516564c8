/*
 * Queues fed samples and hands them out oldest first. Feed and Read both ask the permission, so
 * sound fed without it is dropped.
 */
#include "engine/platform/VoiceInput.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ScriptedVoiceInput::Feed(std::span<const float> samples) {
  if (!Allowed()) return;
  for (float sample : samples) {
    // The finite check comes first because clamp would let NaN through.
    samples_.push_back(std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f);
  }
  // 2 seconds at 48000 samples each: 96000 samples.
  constexpr size_t kKept = size_t{kMaxSeconds} * kSampleRate;
  if (samples_.size() > kKept) samples_.erase(samples_.begin(), samples_.end() - kKept);
}

size_t ScriptedVoiceInput::Read(std::span<float> out) {
  // Sound captured before the permission was taken back is not handed over either.
  if (!Allowed()) {
    samples_.clear();
    return 0;
  }
  size_t count = std::min(out.size(), samples_.size());
  std::copy_n(samples_.begin(), count, out.begin());
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

}  // namespace engine
