// The bake's view of a scene: which colliders count as static ground and obstacles.
#include <gtest/gtest.h>

#include "NavScenes.h"
#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/SceneGeometry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

// Checks which colliders CollectStaticGeometry turns into triangles for the bake, and that a
// NavMeshSurface bakes the scene around it. Add places a new object and returns its one component,
// whose fields the tests set afterwards. The first test counts triangles directly; the second
// builds a small scene and asks the resulting mesh for a path.
class SceneGeometryTest : public testing::Test {
 protected:
  template <class C>
  C* Add(const char* name, Vec3 at) {
    Object* o = ctx.world().CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<C>();
  }

  Context ctx;
  ContextScope scope{ctx};
  navtest::TempFolder folder{"scene"};
};

TEST_F(SceneGeometryTest, TakesOnlyStaticSolidColliders) {
  RegisterPhysicsTypes();
  auto* floor = Add<BoxCollider>("floor", {0, -0.25f, 0});
  floor->size = {20, 0.5f, 20};
  // A box is six faces of two triangles, hence 12.
  const size_t floorOnly = CollectStaticGeometry(ctx.world()).triangleCount();
  EXPECT_EQ(floorOnly, 12u);

  Add<BoxCollider>("trigger", {3, 1, 0})->isTrigger = true;
  Add<BoxCollider>("crate", {-3, 1, 0})->object().AddComponent<Rigidbody>();
  Add<BoxCollider>("walker", {0, 1, 3})->object().AddComponent<NavAgent>();
  // Each of the three boxes would have added 12 triangles; a trigger, a dynamic body and an
  // agent's own collider add none.
  EXPECT_EQ(CollectStaticGeometry(ctx.world()).triangleCount(), floorOnly);

  auto* lift = Add<BoxCollider>("lift", {5, 1, 5});
  // A kinematic body does count, unlike the crate's dynamic one.
  lift->object().AddComponent<Rigidbody>()->isKinematic = true;
  Add<SphereCollider>("ball", {-5, 1, -5});
  Add<CapsuleCollider>("post", {5, 1, -5});
  auto* ramp = Add<MeshCollider>("ramp", {-5, 0, 5});
  ramp->vertices = {{0, 0, 0}, {0, 1, 2}, {2, 0, 0}};
  ramp->indices = {0, 1, 2};
  const NavGeometry all = CollectStaticGeometry(ctx.world());
  // Floor 12, lift 12 and ramp 1 leave more than 16 triangles for the ball and the post together.
  EXPECT_GT(all.triangleCount(), floorOnly + 12 + 2 * 8 + 1);
  // Placed in the world: the ball's hull lies around its centre.
  float highest = -1;
  // Looks only at vertices within 0.6 m of the ball's vertical axis. Its centre is at y = 1, so a
  // top at 1.5 shows the position was applied; if no vertex were near, the -1 would fail the
  // check.
  for (const Vec3& v : all.vertices) {
    if (glm::distance(Vec3(v.x, 0, v.z), Vec3(-5, 0, -5)) < 0.6f) highest = std::max(highest, v.y);
  }
  EXPECT_NEAR(highest, 1.5f, 0.05f);
}

TEST_F(SceneGeometryTest, SurfaceBakesTheSceneForItsAgents) {
  RegisterPhysicsTypes();
  RegisterNavTypes();
  Navigation::Of(ctx).SetCacheFolder(folder.path());
  NavAgent* agent = nullptr;
  {
    // Sizes and cellSize are set after Add returns, so the bake must see the scene as it stands
    // when this block closes.
    World::Construction build(ctx.world());
    auto* floor = Add<BoxCollider>("floor", {0, -0.25f, 0});
    floor->size = {20, 0.5f, 20};
    auto* wall = Add<BoxCollider>("wall", {0, 1, 0});
    wall->size = {12, 2, 1};
    agent = Add<NavAgent>("walker", {0, 0, -5});
    Add<NavMeshSurface>("navmesh", {0, 0, 0})->cellSize = 0.25f;
  }
  ASSERT_NE(Navigation::Of(ctx).mesh(), nullptr);
  EXPECT_TRUE(agent->isOnNavMesh());
  const NavPath path = Navigation::Of(ctx).CalculatePath({0, 0, -5}, {0, 0, 5});
  EXPECT_EQ(path.status, PathStatus::Complete);
  // The straight way is 10 m, while passing the wall's end at x = 6 takes about 7.5 + 1 + 7.5 = 16
  // m, so more than 15 shows the full-width wall was baked.
  EXPECT_GT(path.Length(), 15);
}

}  // namespace
}  // namespace engine
