/*
 * Links awaiting coroutines into a chain and moves control along it without a detour through the
 * scheduler. Awaiting a child stores it in the parent's promise and jumps into it; the child's end
 * jumps back to the parent. A timed wait only leaves a RoutineWait in the promise, for the
 * scheduler to read from the innermost routine.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

namespace {
RoutineWait MakeWait(RoutineWait::Kind kind, double until = 0) {
  RoutineWait wait;
  wait.kind = kind;
  wait.until = until;
  return wait;
}
}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto parent = h.promise().parent;
  // Without a parent, control returns to whoever resumed the chain.
  return parent ? parent : std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  promise.child = child;
  child.promise().parent = parent;
  return child;
}

void Routine::ChildAwaiter::await_resume() noexcept {
  if (promise.child) {
    // Emptied before the destroy, so that the promise's destructor cannot destroy the same child
    // again.
    std::exchange(promise.child, {}).destroy();
  } else if (child) {
    child.destroy();  // it had already finished: nothing was awaited
  }
}

// The exception ends here: the routine counts as finished, and a parent awaiting it carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::Error("a routine threw: {}", e.what());
  } catch (...) {
    log::Error("a routine threw an unknown exception");
  }
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
  // Relative until the scheduler arms it.
  return {*this, MakeWait(RoutineWait::Kind::Seconds, w.seconds)};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
  return {*this, MakeWait(RoutineWait::Kind::RealSeconds, w.seconds)};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitFrame) {
  return {*this, MakeWait(RoutineWait::Kind::Frame)};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitPhysicsStep) {
  return {*this, MakeWait(RoutineWait::Kind::PhysicsStep)};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  RoutineWait wait = MakeWait(RoutineWait::Kind::Until);
  wait.condition = std::move(w.condition);
  return {*this, std::move(wait)};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitWhile w) {
  RoutineWait wait = MakeWait(RoutineWait::Kind::Until);
  // Stored as the negated condition, so that one kind, Until, serves both waits.
  wait.condition = [c = std::move(w.condition)] { return !c(); };
  return {*this, std::move(wait)};
}

// Ownership passes from the Routine to the awaiter, and to the parent's promise once the parent
// suspends.
Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  return {*this, child.release()};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

Routine::Handle Innermost(Routine::Handle top) {
  while (top.promise().child) top = top.promise().child;
  return top;
}

}  // namespace engine
