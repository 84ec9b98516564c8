#pragma once
// The voice codec: 20 ms frames of mono 48 kHz samples, compressed for the network and back.
// The codec library stays behind this file.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

inline constexpr int kVoiceSampleRate = 48000;
inline constexpr int kVoiceFrameSamples = kVoiceSampleRate / 50;  // 20 ms
// What the encoder aims at: clear speech, and with the network's overhead still well under the
// 32 kbit/s a speaker may take.
inline constexpr int kVoiceBitrate = 16000;
// No encoded frame is longer than this; the network's own limit is checked where it applies.
inline constexpr size_t kVoiceMaxEncodedBytes = 400;

class VoiceEncoder {
 public:
  explicit VoiceEncoder(int bitrate = kVoiceBitrate);
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;

  // One frame of kVoiceFrameSamples samples in -1..1. Empty on failure (logged) or for a frame
  // of another length.
  std::vector<uint8_t> Encode(std::span<const float> frame);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;

  // The frame's kVoiceFrameSamples samples; false (and `out` untouched) for bytes that are not a
  // frame of this codec.
  bool Decode(std::span<const uint8_t> encoded, std::vector<float>& out);
  // A stand-in for a lost frame, made from what came before it.
  void Conceal(std::vector<float>& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
