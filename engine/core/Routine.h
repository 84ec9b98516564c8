#pragma once
// Timed routines: C++20 coroutines owned by a component. A routine runs synchronously until its
// first wait; the world resumes it when the wait is over, in the order routines were started.
//
//   Routine Blink(float period) {
//     while (true) { co_await WaitSeconds{period}; Toggle(); }
//   }
//   StartRoutine("Blink", Blink(0.5f));
//
// `co_await Other()` runs another routine inline and continues when it has finished.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// Game time, affected by the time scale.
struct WaitSeconds {
  float seconds;
};
// Real time, not affected by the time scale.
struct WaitRealSeconds {
  float seconds;
};
// Until the routine phase of the next frame.
struct WaitFrame {};
// Until after the next physics step.
struct WaitPhysicsStep {};
// Until the condition holds, checked once a frame from the next frame on.
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

struct RoutineWait {
  enum class Kind : uint8_t { None, Frame, PhysicsStep, Seconds, RealSeconds, Until };
  Kind kind = Kind::None;
  double until = 0;       // Seconds, RealSeconds: resume once the clock reaches this
  uint64_t frame = 0;     // Frame, Until: the frame the wait began in
  uint64_t physicsStep = 0;
  std::function<bool()> condition;
  bool armed = false;  // set once the scheduler has turned the request into absolute terms
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct WaitAwaiter {
    promise_type& promise;
    RoutineWait wait;
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle) noexcept { promise.wait = std::move(wait); }
    void await_resume() noexcept { promise.wait = {}; }
  };

  struct ChildAwaiter {
    promise_type& promise;
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept;
  };

  struct promise_type {
    RoutineWait wait;
    Handle child;                   // the routine this one awaits, resumed in its place
    std::coroutine_handle<> parent; // who awaits this one

    ~promise_type() {
      if (child) child.destroy();
    }
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    WaitAwaiter await_transform(WaitSeconds w);
    WaitAwaiter await_transform(WaitRealSeconds w);
    WaitAwaiter await_transform(WaitFrame);
    WaitAwaiter await_transform(WaitPhysicsStep);
    WaitAwaiter await_transform(WaitUntil w);
    WaitAwaiter await_transform(WaitWhile w);
    ChildAwaiter await_transform(Routine&& child);
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// The innermost routine of a chain of awaited routines: the one whose wait decides.
Routine::Handle Innermost(Routine::Handle top);

}  // namespace engine
