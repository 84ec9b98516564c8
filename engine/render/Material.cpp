/*
 * Stores shader properties in three maps, one per value type, so one name can hold a colour, a
 * float and a texture transform at once. Setters go through Slot, which creates a missing entry,
 * and getters through Read, which doesn't, so asking for a property never makes HasProperty true.
 */
#include "engine/render/Material.h"

namespace engine {

template <class Map>
typename Map::mapped_type& Material::Slot(Map& map, std::string_view key) {
  // The maps compare with std::less<>, so the string_view is looked up directly and a std::string
  // is built only on insertion.
  const auto it = map.find(key);
  if (it != map.end()) return it->second;
  return map.emplace(std::string(key), typename Map::mapped_type{}).first->second;
}

template <class Map, class T>
T Material::Read(const Map& map, std::string_view key, T fallback) {
  const auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}

Color Material::GetColor(std::string_view property) const {
  return Read(colors_, property, Color{});
}
void Material::SetColor(std::string_view property, Color color) {
  Slot(colors_, property) = color;
}
float Material::GetFloat(std::string_view property) const {
  return Read(floats_, property, 0.0f);
}
void Material::SetFloat(std::string_view property, float value) {
  Slot(floats_, property) = value;
}

Vec2 Material::GetTextureOffset(std::string_view texture) const {
  return Read(textures_, texture, TextureTransform{}).offset;
}
void Material::SetTextureOffset(std::string_view texture, Vec2 offset) {
  // A texture seen for the first time gets a default entry, so its scale stays 1 when only the
  // offset is set.
  Slot(textures_, texture).offset = offset;
}
Vec2 Material::GetTextureScale(std::string_view texture) const {
  return Read(textures_, texture, TextureTransform{}).scale;
}
void Material::SetTextureScale(std::string_view texture, Vec2 scale) {
  Slot(textures_, texture).scale = scale;
}

bool Material::HasProperty(std::string_view property) const {
  return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

}  // namespace engine
