/*
 * Registers the primitive meshes and the plain colour materials in a context's asset registry,
 * each under its own name. These meshes carry just a name and bounds centred on the origin.
 */
#include "engine/render/BuiltinAssets.h"

#include <memory>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

void AddMesh(AssetRegistry& assets, const char* name, Vec3 extents) {
  assets.Add(name, std::make_shared<Mesh>(Mesh{name, Bounds{{0, 0, 0}, extents}}));
}

void AddMaterial(AssetRegistry& assets, const char* name, Color color) {
  auto material = std::make_shared<Material>(name);
  // Set before the material is moved into the registry, after which this pointer is empty.
  material->SetColor(kMainColor, color);
  assets.Add(name, std::move(material));
}

}  // namespace

void RegisterBuiltinRenderAssets(Context& context) {
  AssetRegistry& assets = AssetRegistry::Of(context);
  AddMesh(assets, "box", {0.5f, 0.5f, 0.5f});
  AddMesh(assets, "sphere", {0.5f, 0.5f, 0.5f});
  // Extents are half sizes: 0.5, 1, 0.5 makes a shape 1 m across and 2 m tall.
  AddMesh(assets, "capsule", {0.5f, 1, 0.5f});
  AddMesh(assets, "cylinder", {0.5f, 1, 0.5f});
  // A flat box without height, 10 m on each side.
  AddMesh(assets, "plane", {5, 0, 5});
  const std::pair<const char*, Color> colors[] = {
      {"White", {1, 1, 1, 1}},     {"Grey", {0.5f, 0.5f, 0.5f, 1}}, {"Black", {0, 0, 0, 1}},
      {"Red", {1, 0, 0, 1}},       {"Green", {0, 0.8f, 0, 1}},      {"Blue", {0, 0.2f, 1, 1}},
      {"Yellow", {1, 0.9f, 0, 1}}, {"Orange", {1, 0.5f, 0, 1}}};
  for (const auto& [name, color] : colors) AddMaterial(assets, name, color);
}

}  // namespace engine
