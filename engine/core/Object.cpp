/*
 * Keeps an object's activation, component list and place in the hierarchy in step. A change of
 * active state starts in SetActive and runs down the tree through RefreshActive, which has the
 * world act on each component of an object whose state changed. Components enter through
 * AdoptComponent, which fills in their bookkeeping before the world is told of them. Searches
 * through children share the depth-first walk in Visit.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Object::~Object() {
  // Handles to this object must already read as empty while the component destructors below run.
  MarkDead();
  // Components go last to first, so later ones never outlive what they were built on.
  while (!components_.empty()) components_.pop_back();
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !isTemplate_ && !destroyQueued_;
  // Stops the descent when nothing changed: switching on a child of an inactive parent leaves this
  // false, so its hooks wait until the parent comes on.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Hooks may switch objects again; each step reads the state as it is then.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (activeInHierarchy_ && !c.created_) {
      if (world_->constructionDepth_ == 0) world_->CreateHooks(c);
    } else {
      world_->UpdateLive(c);
    }
    if (!activeInHierarchy_) world_->StopRoutines(c, {}, true);
  }
  // Walks a copy, since hooks run in the recursion may change children_; a child moved to another
  // parent meanwhile is skipped.
  const auto children = children_;
  for (Object* child : children) {
    if (child->alive() && child->parent_ == this) child->RefreshActive(activeInHierarchy_);
  }
}

Component* Object::AdoptComponent(std::unique_ptr<Component> component, uint8_t tickMask,
                                  int order) {
  Component* c = component.get();
  c->object_ = this;
  c->tickMask_ = tickMask;
  c->order_ = order;
  c->serial_ = world_->nextSerial_++;
  c->type_ = Registry::Global().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  world_->OnComponentAdded(*c);
  return c;
}

bool Object::SendMessage(std::string_view method, const Value& argument) {
  bool taken = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (InvokeMethod(*components_[i], method, argument)) taken = true;
  }
  return taken;
}

void Object::AttachChild(Object* child, int index) {
  child->parent_ = this;
  if (index < 0 || index > static_cast<int>(children_.size())) {
    children_.push_back(child);
  } else {
    children_.insert(children_.begin() + index, child);
  }
}

void Object::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Object::Visit(bool includeInactive, const std::function<bool(const Object&)>& visit) const {
  std::vector<const Object*> stack{this};
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (!visit(*o)) return;
    // Pushed in reverse so the first child is popped first: with children A and B, A's whole
    // subtree comes before B.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace engine
