#pragma once
// A client's clock. The world advances it by hand, one frame at a time, so runs replay exactly.
#include <cstdint>

namespace engine {

class Clock {
 public:
  // Game time (scaled) at the current frame; one frame step on the first frame, never 0.
  float time() const { return static_cast<float>(time_); }
  double timeExact() const { return time_; }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  // The frame time; inside a physics tick, the fixed step.
  float deltaTime() const { return inPhysics_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  float timeScale() const { return timeScale_; }
  uint64_t frameCount() const { return frameCount_; }
  uint64_t physicsStepCount() const { return physicsSteps_; }
  bool inPhysicsTick() const { return inPhysics_; }
  // The longest frame time the game sees; a slower frame runs in slow motion.
  float maximumDeltaTime() const { return maximumDeltaTime_; }

  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  void SetFixedDeltaTime(float dt) {
    if (dt > 0) fixedDeltaTime_ = dt;
  }
  void SetMaximumDeltaTime(float dt) {
    if (dt > 0) maximumDeltaTime_ = dt;
  }

 private:
  friend class World;

  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  uint64_t frameCount_ = 0;
  uint64_t physicsSteps_ = 0;
  bool inPhysics_ = false;
};

}  // namespace engine
