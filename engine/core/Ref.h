#pragma once
// Liveness-checked handles. Every scene object and component owns a small shared block that is
// cleared when it is destroyed, so a Ref to it then reads as empty instead of dangling.
#include <memory>

namespace engine {

struct LifeBlock {
  bool alive = true;
};

class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { life_->alive = false; }

  const std::shared_ptr<LifeBlock>& life() const { return life_; }
  bool alive() const { return life_->alive; }

 protected:
  // Marks the target dead before its memory goes, so handles stop resolving at once.
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeBlock> life_ = std::make_shared<LifeBlock>();
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? target->life() : nullptr) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeBlock> life_;
};

// Casts a handle to a derived type; empty when the target is not of that type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine
