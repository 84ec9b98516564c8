#pragma once
// The microphone's sound: mono samples at 48 kHz in -1..1, taken as they are captured. A phone
// captures nothing without the microphone permission.
#include <cstddef>
#include <deque>
#include <functional>
#include <span>

namespace engine {

class VoiceInput {
 public:
  static constexpr int kSampleRate = 48000;

  virtual ~VoiceInput() = default;
  // Takes up to out.size() captured samples, oldest first; returns how many it took.
  virtual size_t Read(std::span<float> out) = 0;
};

// A microphone that tests and bots feed. It keeps what it is fed only while `allowed` says the
// capture may run (the permission), and at most kMaxSeconds of it: a capture nobody reads
// drops its oldest sound, as a real device's buffer does.
class ScriptedVoiceInput : public VoiceInput {
 public:
  static constexpr int kMaxSeconds = 2;

  explicit ScriptedVoiceInput(std::function<bool()> allowed = {}) : allowed_(std::move(allowed)) {}

  // Samples the microphone picked up; non-finite ones are taken as silence.
  void Feed(std::span<const float> samples);
  size_t Read(std::span<float> out) override;
  size_t buffered() const { return samples_.size(); }

 private:
  bool Allowed() const { return !allowed_ || allowed_(); }

  std::function<bool()> allowed_;
  std::deque<float> samples_;
};

}  // namespace engine
