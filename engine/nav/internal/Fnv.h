#pragma once
// 64-bit FNV-1a: the cache key of a bake and the checksum of a cache file. Not cryptographic: it
// tells damaged or stale data apart, it does not defend against forgery.
#include <cstddef>
#include <cstdint>

namespace engine {

class Fnv64 {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
  }
  template <class T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace engine
