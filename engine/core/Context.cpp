/*
 * Tracks which client is current on each thread and runs that client's frames and teardown. A
 * scope object sets the current context and the log tag and puts the former ones back on exit, so
 * scopes nest. Frames and teardown both run inside such a scope, because per-client singletons are
 * looked up through the current context.
 */
#include "engine/core/Context.h"

#include <atomic>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"

namespace engine {

namespace {
thread_local Context* current = nullptr;
}

Context::Context(std::string name, uint64_t seed)
    : name_(std::move(name)),
      world_(std::make_unique<World>(*this)),
      random_(std::make_unique<Random>(seed)),
      prefs_(std::make_unique<MemoryPrefs>()) {
  journal_.Bind(this);
}

Context::~Context() {
  ContextScope scope(*this);
  // Objects first: their destruction hooks may still use services and singletons.
  world_->DestroySceneObjects();
  // What is left (persistent objects, templates) goes unrecorded: the journal reads the world.
  journal_.SetSink({});
  journal_.Bind(nullptr);
  // The world goes while services and singletons still exist; singletons go last, since objects
  // and services may reach them while being destroyed.
  world_.reset();
  while (!services_.empty()) services_.pop_back();
  statics_.clear();
}

Context& Context::Current() {
  assert(current && "no client context is current");
  return *current;
}

Context* Context::CurrentOrNull() { return current; }

void Context::SetPrefs(std::unique_ptr<PrefsStore> prefs) {
  if (prefs) prefs_ = std::move(prefs);
}

void Context::Step(float dt) {
  ContextScope scope(*this);
  world_->Step(dt);
}

void Context::Advance(float seconds, float dt) {
  ContextScope scope(*this);
  world_->Advance(seconds, dt);
}

ContextScope::ContextScope(Context& context) : previous_(current) {
  current = &context;
  log::SetClientTag(context.name());
}

ContextScope::~ContextScope() {
  current = previous_;
  log::SetClientTag(previous_ ? previous_->name() : std::string());
}

// Keys count up from 0 across the whole process and serve as indexes into a context's statics_.
size_t NextClientStaticKey() {
  static std::atomic<size_t> next{0};
  return next++;
}

}  // namespace engine
