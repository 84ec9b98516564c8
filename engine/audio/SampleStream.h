#pragma once
// Sound that is made while it plays (a voice arriving over the network), as opposed to a clip:
// an audio source pulls it in real time, mono, at kSampleRate.
#include <span>

namespace engine {

class SampleStream {
 public:
  static constexpr int kSampleRate = 48000;

  virtual ~SampleStream() = default;
  // Fills `out` with the next samples in -1..1; silence where there is nothing to play.
  virtual void Read(std::span<float> out) = 0;
};

}  // namespace engine
