#pragma once
// A voice-like test signal and the measures that compare what arrives with what was sent: its
// level, and how its energy is shared among the bands of speech.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace cumbre::test {

inline constexpr int kVoiceRate = 48000;

// A voiced vowel: the harmonics of a 140 Hz voice shaped by three formants (700, 1200 and
// 2600 Hz), its loudness rising and falling four times a second like syllables.
inline std::vector<float> VoiceLikeSignal(double seconds, double peak = 0.4) {
  constexpr double kPitch = 140;
  constexpr double kFormants[] = {700, 1200, 2600};
  constexpr double kWidths[] = {130, 170, 250};
  std::vector<double> weights;
  for (double f = kPitch; f < 4000; f += kPitch) {
    double w = 0;
    for (int i = 0; i < 3; ++i) w += 1 / (1 + std::pow((f - kFormants[i]) / kWidths[i], 2));
    weights.push_back(w + 0.02);
  }
  double total = 0;
  for (double w : weights) total += w;
  std::vector<float> out(static_cast<size_t>(seconds * kVoiceRate));
  for (size_t n = 0; n < out.size(); ++n) {
    const double t = static_cast<double>(n) / kVoiceRate;
    double s = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
      s += weights[k] * std::sin(2 * std::numbers::pi * kPitch * double(k + 1) * t + double(k));
    }
    const double syllables = 0.65 + 0.35 * std::sin(2 * std::numbers::pi * 4 * t);
    out[n] = static_cast<float>(peak * syllables * s / total);
  }
  return out;
}

inline double Rms(std::span<const float> samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The share of the energy between 100 Hz and 4 kHz that falls in each of eight bands, from
// Hann-windowed blocks of 1024 samples.
inline std::vector<double> BandShares(std::span<const float> samples) {
  constexpr double kEdges[] = {100, 250, 500, 750, 1000, 1500, 2000, 3000, 4000};
  constexpr size_t kBlock = 1024;
  constexpr double kBin = double(kVoiceRate) / kBlock;
  std::vector<double> bands(8, 0.0);
  for (size_t start = 0; start + kBlock <= samples.size(); start += kBlock) {
    for (int bin = int(kEdges[0] / kBin); bin * kBin < kEdges[8]; ++bin) {
      double re = 0, im = 0;
      for (size_t i = 0; i < kBlock; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / kBlock);
        const double phase = 2 * std::numbers::pi * bin * double(i) / kBlock;
        re += window * samples[start + i] * std::cos(phase);
        im -= window * samples[start + i] * std::sin(phase);
      }
      const double f = bin * kBin;
      for (int b = 0; b < 8; ++b) {
        if (f >= kEdges[b] && f < kEdges[b + 1]) bands[b] += re * re + im * im;
      }
    }
  }
  double total = 0;
  for (double e : bands) total += e;
  for (double& e : bands) e = total > 0 ? e / total : 0;
  return bands;
}

// What was heard from its first sound on, `length` samples of it (fewer if it is shorter).
inline std::span<const float> FromFirstSound(std::span<const float> heard, size_t length) {
  auto first = std::find_if(heard.begin(), heard.end(), [](float s) { return std::abs(s) > 1e-3; });
  const auto at = static_cast<size_t>(first - heard.begin());
  return heard.subspan(at, std::min(length, heard.size() - at));
}

}  // namespace cumbre::test
