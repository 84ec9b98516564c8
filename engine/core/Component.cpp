/*
 * Component passes most of its work on to the world of its object: routines are started, stopped
 * and looked up there, and a change of the enabled flag reaches the world's live state through
 * UpdateLive. The accessors go through object_, so they need a component that is already attached.
 */
#include "engine/core/Component.h"

#include "engine/core/Context.h"
#include "engine/core/Registry.h"

namespace engine {

Component::~Component() { MarkDead(); }

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
Context& Component::context() const { return object_->world().context(); }
const Clock& Component::clock() const { return object_->world().clock(); }

// Before creation only the flag is stored; the world is not told until created_ is set.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (created_) world().UpdateLive(*this);
}

bool Component::isActiveAndEnabled() const { return live_; }

std::string_view Component::TypeName() const { return type_ ? std::string_view(type_->name) : ""; }

void Component::StartRoutine(std::string_view name, Routine routine) {
  world().StartRoutine(*this, name, std::move(routine));
}

void Component::RestartRoutine(std::string_view name, Routine routine) {
  // Stopping comes first, because the new routine bears the same name and would be stopped with
  // the old ones.
  StopRoutine(name);
  StartRoutine(name, std::move(routine));
}

void Component::StopRoutine(std::string_view name) { world().StopRoutines(*this, name, false); }

void Component::StopAllRoutines() { world().StopRoutines(*this, {}, true); }

bool Component::IsRoutineRunning(std::string_view name) const {
  return world().IsRoutineRunning(*this, name);
}

namespace {
// The coroutine takes fn by value, so its frame keeps the callable alive across the wait.
Routine CallAfter(float delaySeconds, std::function<void()> fn) {
  co_await WaitSeconds{delaySeconds};
  fn();
}
}  // namespace

void Component::CallLater(std::string_view name, float delaySeconds, std::function<void()> fn) {
  StartRoutine(name, CallAfter(delaySeconds, std::move(fn)));
}

}  // namespace engine
