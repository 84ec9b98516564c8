#pragma once
// Named shader properties: colours, floats and the offset and scale of textures. A renderer's
// own copy lets one object change colour without touching every other user of the material.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

struct TextureTransform {
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  bool operator==(const TextureTransform&) const = default;
};

class Material {
 public:
  static constexpr const char* kAssetKind = "material";

  explicit Material(std::string name = "") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Getters of a property never set return white, 0, offset 0 and scale 1.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color color);
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  Vec2 GetTextureOffset(std::string_view texture) const;
  void SetTextureOffset(std::string_view texture, Vec2 offset);
  Vec2 GetTextureScale(std::string_view texture) const;
  void SetTextureScale(std::string_view texture, Vec2 scale);
  bool HasProperty(std::string_view property) const;

 private:
  template <class Map>
  static typename Map::mapped_type& Slot(Map& map, std::string_view key);
  template <class Map, class T>
  static T Read(const Map& map, std::string_view key, T fallback);

  std::string name_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TextureTransform, std::less<>> textures_;
};

}  // namespace engine
