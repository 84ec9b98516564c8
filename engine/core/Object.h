#pragma once
// A scene object: name, tag, layer, activation, a place in the hierarchy, one transform and an
// ordered list of components. Objects belong to a world, which creates and destroys them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"

namespace engine {

class Object : public Tracked {
 public:
  ~Object() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs activation and deactivation hooks of the affected components synchronously.
  void SetActive(bool active);

  // Templates never run hooks; their copies do.
  bool isTemplate() const { return isTemplate_; }
  // Kept by the scene manager when another scene loads.
  bool persistent() const { return persistent_; }

  Transform& transform() const { return *transform_; }
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  Object& root();
  World& world() const { return *world_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // Depth first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Adds a component built elsewhere (the registry's factories); the object takes it.
  Component* AdoptComponent(std::unique_ptr<Component> component, uint8_t tickMask, int order);

  // Calls the named method on every component of this object that has one. Returns whether any
  // component took it; a missing method is not an error.
  bool SendMessage(std::string_view method, const Value& argument = {});

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  Object(World& world, std::string name);
  void AttachChild(Object* child, int index = -1);
  void DetachFromParent();
  void RefreshActive(bool parentActive);
  void Visit(bool includeInactive, const std::function<bool(const Object&)>& visit) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool persistent_ = false;
  bool destroyQueued_ = false;
  bool created_ = false;  // creation hooks have run
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  size_t slot_ = 0;  // index in the world's object table
};

// The component as a T, or nullptr: a dynamic_cast whose answer is remembered per dynamic type
// (it depends on nothing else), since lookups by type run many times a frame. The memory is a
// small direct-mapped table per T and thread: a type that meets another in its slot is simply
// cast again. Types that are not components (interfaces) take the plain cast.
template <class T>
T* ComponentAs(Component* component) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(component);
  } else {
    if (!component) return nullptr;
    struct Seen {
      const std::type_info* type = nullptr;
      bool isT = false;
    };
    thread_local std::array<Seen, 16> seen;
    const std::type_info* type = &typeid(*component);
    Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(type) >> 4) % seen.size()];
    if (slot.type != type) slot = {type, dynamic_cast<T*>(component) != nullptr};
    return slot.isT ? static_cast<T*>(component) : nullptr;
  }
}

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AdoptComponent(std::move(component), TickMaskOf<T>(), T::kExecutionOrder);
  return raw;
}

template <class T>
T* Object::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* typed = ComponentAs<T>(c.get())) return typed;
  }
  return nullptr;
}

template <class T>
void Object::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_) {
    if (auto* typed = ComponentAs<T>(c.get())) out.push_back(typed);
  }
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  Visit(includeInactive, [&](const Object& o) {
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  Visit(includeInactive, [&](const Object& o) {
    o.GetComponents(found);
    return true;
  });
  return found;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
