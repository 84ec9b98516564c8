/*
 * Checks that the built-in meshes and colour materials can be found by name, both directly in the
 * AssetRegistry and from scene JSON. Types and assets are registered before LoadScene, which
 * resolves the names "Renderer", "capsule" and "Red" against them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

TEST(BuiltinAssets, ScenesNameThePrimitiveMeshesAndTheColourMaterials) {
  RegisterRenderTypes();
  Context ctx("builtin", 1);
  ContextScope scope(ctx);
  RegisterBuiltinRenderAssets(ctx);
  // Extents are half sizes: the capsule's {0.5, 1, 0.5} is 1 wide and 2 tall, and the plane is 10
  // by 10 with no height.
  const struct {
    const char* mesh;
    Vec3 extents;
  } meshes[] = {{"box", {0.5f, 0.5f, 0.5f}},
                {"sphere", {0.5f, 0.5f, 0.5f}},
                {"capsule", {0.5f, 1, 0.5f}},
                {"cylinder", {0.5f, 1, 0.5f}},
                {"plane", {5, 0, 5}}};
  for (const auto& m : meshes) {
    const auto mesh = AssetRegistry::Of(ctx).Find<Mesh>(m.mesh);
    ASSERT_TRUE(mesh) << m.mesh;
    EXPECT_EQ(mesh->bounds.extents, m.extents) << m.mesh;
  }
  LoadScene(ctx, nlohmann::json::parse(R"({"objects": [{"id": "a", "components": [
      {"type": "Renderer", "fields": {"mesh": "capsule", "material": "Red"}}]}]})"),
            "builtin.json");
  const Renderer* renderer = ctx.world().FindComponent<Renderer>();
  ASSERT_TRUE(renderer);
  // The renderer has no bounds of its own in the scene, so these show that the capsule mesh was
  // really attached.
  EXPECT_EQ(renderer->localBounds().extents, Vec3(0.5f, 1, 0.5f));
  ASSERT_TRUE(renderer->activeMaterial());
  EXPECT_EQ(renderer->activeMaterial()->GetColor(kMainColor), (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace engine
