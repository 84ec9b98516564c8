#pragma once
// A per-client static with an initial value other than the type's default: each client starts
// from `initial` the first time it reads the value, and keeps what it is given after that.
#include <optional>
#include <utility>

#include "engine/core/Context.h"

namespace cumbre {

template <class T>
class ClientValue {
 public:
  explicit ClientValue(T initial) : initial_(std::move(initial)) {}

  T& get() const {
    std::optional<T>& slot = storage_.get();
    if (!slot) slot = initial_;
    return *slot;
  }
  T& operator*() const { return get(); }
  T* operator->() const { return &get(); }
  ClientValue& operator=(T value) {
    get() = std::move(value);
    return *this;
  }

 private:
  engine::ClientStatic<std::optional<T>> storage_;
  T initial_;
};

}  // namespace cumbre
