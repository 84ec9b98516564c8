#pragma once
// Typed bound events: listeners added and removed at run time, and persistent calls wired in
// scene data (target object, component type, method name, one constant argument, or the event's
// own argument). Invocation works on a snapshot, so listeners may add or remove listeners while
// it runs; a listener whose owner has been destroyed is skipped.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

// A persistent call on the object itself rather than on one of its components: component
// "Object", method "SetActive", whose argument (or the event's) switches the object on or off.
inline constexpr std::string_view kObjectCalls = "Object";
inline constexpr std::string_view kSetActive = "SetActive";

struct PersistentCall {
  Ref<Object> target;
  std::string component;  // registered type name
  std::string method;
  bool dynamic = false;  // pass the event's first argument instead of `argument`
  Value argument;
};

// Calls one persistent call; `dynamicArgument` is the event's first argument when it has one.
void InvokePersistent(const PersistentCall& call, const Value* dynamicArgument);

template <class T>
concept ValueConvertible = std::is_constructible_v<Value, T>;

using ListenerId = uint64_t;

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  ListenerId AddListener(Fn fn) { return Add(std::move(fn), nullptr, {}); }

  // A listener keyed by its owner and method, removed with the same pair.
  template <class C>
  void AddListener(C* owner, void (C::*method)(Args...)) {
    Add([owner, method](Args... a) { (owner->*method)(a...); }, owner->life(), Key(owner, method));
  }
  template <class C>
  void RemoveListener(C* owner, void (C::*method)(Args...)) {
    const auto key = Key(owner, method);
    std::erase_if(listeners_, [&](const auto& l) { return l->key == key; });
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [&](const auto& l) { return l->id == id; });
  }
  // Run-time listeners only; persistent calls stay.
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // The snapshots are taken only when there is something to call: most events have no
  // persistent calls, and a raise with no listener costs nothing.
  void Invoke(Args... args) const {
    if (!persistentCalls.empty()) {
      const auto calls = persistentCalls;
      for (const auto& call : calls) InvokeOne(call, args...);
    }
    if (listeners_.empty()) return;
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) {
      if (!l->life || l->life->alive) l->fn(args...);
    }
  }

  std::vector<PersistentCall> persistentCalls;

 private:
  struct Listener {
    ListenerId id;
    Fn fn;
    std::shared_ptr<LifeBlock> life;
    std::string key;
  };

  ListenerId Add(Fn fn, std::shared_ptr<LifeBlock> life, std::string key) {
    auto l = std::make_shared<Listener>(
        Listener{nextId_++, std::move(fn), std::move(life), std::move(key)});
    listeners_.push_back(l);
    return l->id;
  }

  template <class C, class M>
  static std::string Key(C* owner, M method) {
    std::string key(sizeof(owner) + sizeof(method), '\0');
    std::memcpy(key.data(), &owner, sizeof(owner));
    std::memcpy(key.data() + sizeof(owner), &method, sizeof(method));
    return key;
  }

  template <class First, class... Rest>
  static void InvokeOne(const PersistentCall& call, const First& first, const Rest&...) {
    if constexpr (ValueConvertible<First>) {
      const Value dynamicArgument(first);
      InvokePersistent(call, &dynamicArgument);
    } else {
      InvokePersistent(call, nullptr);
    }
  }
  static void InvokeOne(const PersistentCall& call) { InvokePersistent(call, nullptr); }

  std::vector<std::shared_ptr<Listener>> listeners_;
  ListenerId nextId_ = 1;
};

// A loosely typed value in scene data: a number, bool or string as it stands, or
// {"vec2": [x, y]}, {"vec3": [x, y, z]}, {"euler": [x, y, z]}, {"list": [...]}.
Value ValueFromJson(const nlohmann::json& j, const LoadContext& ctx);

template <>
struct FieldCodec<Value> : PlainCodec<Value> {
  static std::string Kind() { return "value"; }
  static void Load(const nlohmann::json& j, Value& out, LoadContext& ctx) {
    out = ValueFromJson(j, ctx);
  }
};

// Reads persistent calls: [{"target": id, "component": "Type", "method": "Name", "arg": value,
// "dynamic": false}, ...]; checks that the type and its method exist.
void LoadPersistentCalls(const nlohmann::json& j, std::vector<PersistentCall>& out,
                         LoadContext& ctx);
void ClonePersistentCalls(const std::vector<PersistentCall>& src, std::vector<PersistentCall>& dst,
                          const CloneMap& map);

template <class... Args>
struct FieldCodec<Event<Args...>> {
  static std::string Kind() { return "event"; }
  static void Load(const nlohmann::json& j, Event<Args...>& out, LoadContext& ctx) {
    LoadPersistentCalls(j, out.persistentCalls, ctx);
  }
  static void Clone(const Event<Args...>& src, Event<Args...>& dst, const CloneMap& map) {
    ClonePersistentCalls(src.persistentCalls, dst.persistentCalls, map);
  }
};

}  // namespace engine
