#pragma once
// The base of every behaviour attached to a scene object. The hooks are called by the world at
// fixed moments of the frame; a type overrides only those it needs.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Object;
class Transform;
class World;
class Context;
class Clock;
class Collider;
struct Contact;

enum TickMask : uint8_t { kTickFrame = 1, kTickPhysics = 2, kTickLate = 4 };

class Component : public Tracked {
 public:
  // Lower runs first, for every hook; the event hub and the game manager use negative values.
  static constexpr int kExecutionOrder = 0;

  Component() = default;
  ~Component() override;

  // Hooks.
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void Tick() {}
  virtual void PhysicsTick() {}
  virtual void LateTick() {}
  virtual void OnDestroy() {}
  virtual void OnRootMotion() {}
  virtual void OnIkPass(int /*layer*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnContactEnter(const Contact& /*contact*/) {}
  virtual void OnContactStay(const Contact& /*contact*/) {}
  virtual void OnContactExit(const Contact& /*contact*/) {}
  virtual void OnVisible() {}
  virtual void OnInvisible() {}

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  Context& context() const;
  const Clock& clock() const;

  bool enabled() const { return enabled_; }
  // Runs the activation or deactivation hook synchronously when the effective state changes.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // The registered type name ("" for an unregistered type).
  std::string_view TypeName() const;

  template <class T>
  T* GetComponent() const;

  // Starts a routine: it runs synchronously up to its first wait. Several may share a name.
  void StartRoutine(std::string_view name, Routine routine);
  // Stops every running instance of that name, then starts the new one.
  void RestartRoutine(std::string_view name, Routine routine);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;
  // Calls `fn` once after `delaySeconds` of game time, as a routine named `name`.
  void CallLater(std::string_view name, float delaySeconds, std::function<void()> fn);

 private:
  friend class Object;
  friend class World;

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // inside the world's tick lists
  uint8_t tickMask_ = 0;
  int order_ = 0;
  uint64_t serial_ = 0;
  const struct ComponentType* type_ = nullptr;
};

// A component's own type (its most derived class), as the registry keys types.
inline std::type_index TypeOf(const Component& component) {
  return typeid(component);
}

// Which frame hooks a type overrides, so the world only dispatches to those that do.
template <class T>
constexpr uint8_t TickMaskOf() {
  uint8_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Tick), void (Component::*)()>) mask |= kTickFrame;
  if constexpr (!std::is_same_v<decltype(&T::PhysicsTick), void (Component::*)()>) {
    mask |= kTickPhysics;
  }
  if constexpr (!std::is_same_v<decltype(&T::LateTick), void (Component::*)()>) mask |= kTickLate;
  return mask;
}

}  // namespace engine
