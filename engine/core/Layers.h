#pragma once
// The 32 named layers of a world and masks over them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  uint32_t bits = 0;

  static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask None() { return {0}; }
  static constexpr LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  constexpr bool Contains(int layer) const { return (Of(layer).bits & bits) != 0; }
  constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
  constexpr LayerMask operator&(LayerMask o) const { return {bits & o.bits}; }
  constexpr LayerMask operator~() const { return {~bits}; }
  constexpr bool operator==(const LayerMask&) const = default;
};

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;

  // Names 0..7 are the built-in layers; the rest start empty and scenes may name them.
  Layers();
  // -1 when no layer has that name.
  int IndexOf(std::string_view name) const;
  const std::string& NameOf(int layer) const;
  void SetName(int layer, std::string name);
  // Mask of the named layers; unknown names add nothing.
  LayerMask Mask(std::initializer_list<std::string_view> names) const;
  // Every layer but "Ignore Raycast": what queries hit when no mask is given.
  static constexpr LayerMask DefaultRayLayers() { return ~LayerMask::Of(kIgnoreRaycast); }

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace engine
