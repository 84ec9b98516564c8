#pragma once
// Expectations on a voice that travelled: what arrived against what was sent.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "tests/support/VoiceSignal.h"

namespace cumbre::test {

// Six whole syllables of the signal: the level of any such stretch is that of the whole.
inline constexpr size_t kComparedSamples = kVoiceRate * 3 / 2;

// What was heard, from its first sound on, has the level of what was sent within 3 dB (or down
// to `minRatio` of it, where frames were lost) and shares its energy among the bands as the
// original does.
inline void ExpectHeardAsSent(std::span<const float> sent, std::span<const float> heard,
                              double minRatio = 0.7) {
  std::span<const float> arrived = FromFirstSound(heard, kComparedSamples);
  ASSERT_EQ(arrived.size(), kComparedSamples) << "too little of the voice arrived";
  std::span<const float> original = sent.first(kComparedSamples);
  const double ratio = Rms(arrived) / Rms(original);
  EXPECT_GT(ratio, minRatio);
  EXPECT_LT(ratio, 1.4);
  const std::vector<double> want = BandShares(original);
  const std::vector<double> got = BandShares(arrived);
  for (size_t band = 0; band < want.size(); ++band) {
    EXPECT_NEAR(got[band], want[band], 0.05) << "band " << band;
  }
}

}  // namespace cumbre::test
