#pragma once
// One client: its world, clock, random source, preferences, journal, engine services and the
// game's per-client singletons. The runtime makes a context current while it runs it, so several
// clients can run side by side in one process.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Journal.h"
#include "engine/core/World.h"

namespace engine {

class Random;
class PrefsStore;

class Context {
 public:
  explicit Context(std::string name = "client", uint64_t seed = 1);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The context being run. Calling it when none is current is a programming error.
  static Context& Current();
  static Context* CurrentOrNull();

  const std::string& name() const { return name_; }
  World& world() { return *world_; }
  Clock& clock() { return world_->clock(); }
  Random& random() { return *random_; }
  PrefsStore& prefs() { return *prefs_; }
  // Replaces the preferences store (an in-memory one is there by default).
  void SetPrefs(std::unique_ptr<PrefsStore> prefs);
  Journal& journal() { return journal_; }

  // Engine services, one of each type per client. A service that is also a System joins the
  // frame. Services go in reverse order of installation, after the world's objects.
  template <class T, class... A>
  T& Install(A&&... args);
  template <class T>
  T* Find() const;

  // Storage for a per-client singleton (see ClientStatic).
  template <class T>
  T& Static(size_t key);

  // Runs one frame with this context current.
  void Step(float dt);
  // Runs as many frames of `dt` as fit in `seconds` of real time (rounded up).
  void Advance(float seconds, float dt);

 private:
  struct ServiceBase {
    virtual ~ServiceBase() = default;
  };
  template <class T>
  struct Service : ServiceBase {
    template <class... A>
    explicit Service(A&&... a) : value(std::forward<A>(a)...) {}
    T value;
  };
  struct StaticBase {
    virtual ~StaticBase() = default;
  };
  template <class T>
  struct StaticSlot : StaticBase {
    T value{};
  };

  std::string name_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<PrefsStore> prefs_;
  Journal journal_;
  std::vector<std::pair<std::type_index, std::unique_ptr<ServiceBase>>> services_;
  std::unordered_map<std::type_index, void*> serviceIndex_;
  std::vector<std::unique_ptr<StaticBase>> statics_;
};

// Makes a context current for a scope, and restores the previous one after.
class ContextScope {
 public:
  explicit ContextScope(Context& context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* previous_;
};

size_t NextClientStaticKey();

// A static field whose value is per client:
//   static inline ClientStatic<Ref<GameManager>> instance;
//   GameManager::instance.get() = this;
template <class T>
class ClientStatic {
 public:
  ClientStatic() : key_(NextClientStaticKey()) {}
  T& get() const { return Context::Current().Static<T>(key_); }
  T& operator*() const { return get(); }
  T* operator->() const { return &get(); }
  ClientStatic& operator=(T value) {
    get() = std::move(value);
    return *this;
  }

 private:
  size_t key_;
};

template <class T, class... A>
T& Context::Install(A&&... args) {
  auto service = std::make_unique<Service<T>>(std::forward<A>(args)...);
  T& value = service->value;
  services_.emplace_back(typeid(T), std::move(service));
  serviceIndex_[typeid(T)] = &value;
  if constexpr (std::is_base_of_v<System, T>) world_->AddSystem(&value);
  return value;
}

template <class T>
T* Context::Find() const {
  auto it = serviceIndex_.find(typeid(T));
  return it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second);
}

template <class T>
T& Context::Static(size_t key) {
  if (statics_.size() <= key) statics_.resize(key + 1);
  if (!statics_[key]) statics_[key] = std::make_unique<StaticSlot<T>>();
  return static_cast<StaticSlot<T>&>(*statics_[key]).value;
}

}  // namespace engine
