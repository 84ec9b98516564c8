/*
 * Keeps 32 layer names by index and finds them by linear search, so that masks can be built from
 * names.
 */
#include "engine/core/Layers.h"

namespace engine {

Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int Layers::IndexOf(std::string_view name) const {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i) {
    if (names_[i] == name) return i;
  }
  return -1;
}

const std::string& Layers::NameOf(int layer) const {
  static const std::string kNone;
  return layer >= 0 && layer < kCount ? names_[layer] : kNone;
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names_[layer] = std::move(name);
}

LayerMask Layers::Mask(std::initializer_list<std::string_view> names) const {
  LayerMask mask;
  // An unknown name gives -1, for which LayerMask::Of sets no bit.
  for (auto name : names) mask = mask | LayerMask::Of(IndexOf(name));
  return mask;
}

}  // namespace engine
