// The vaultable obstacle: which start point it gives for where the player stands, how that point
// follows the player sideways, and its colliders switched off and on around the vault.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "engine/core/Context.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/Eventos.h"
#include "tests/fixtures/player/Course.h"
#include "world/obstaculo.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

constexpr float kDt = 1.0f / 60;
// The obstacle stands at (5, 0, 5) turned to face +X; its start points are 1 in front, 1 behind.
const Vec3 kCentre{5, 0, 5};
const Vec3 kStartLocal{0, 0.2f, 1};
const Vec3 kEndLocal{0, 0.2f, -1};

class ObstaculoTest : public ::testing::Test {
 protected:
  ObstaculoTest() : scope(ctx) {
    engine::Registry::Global().Register<obstaculo>();
    engine::RegisterPhysicsTypes();
    RegisterGameTypes();
    engine::World& world = ctx.world();
    engine::World::Construction construction(world);
    engine::Object* o = world.CreateObject("Wall");
    o->transform().SetPosition(kCentre);
    o->transform().SetEulerAngles({0, 90, 0});
    box = o->AddComponent<engine::BoxCollider>();
    box->size = {2, 1, 0.4f};
    mesh = o->AddComponent<engine::MeshCollider>();
    mesh->vertices = {{-1, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    mesh->indices = {0, 1, 2};
    sequence = o->AddComponent<Eventos>();
    sequence->eventos.resize(1);
    sequence->eventos[0].evento.AddListener([this] { ++sequenceRuns; });
    wall = o->AddComponent<obstaculo>();
    wall->startPos = Point("Start", kStartLocal);
    wall->endPos = Point("End", kEndLocal);
    wall->col = {box};
    wall->meshCol = {mesh};
    player = &world.CreateObject("Player")->transform();
  }

  engine::Transform* Point(const char* name, Vec3 local) {
    engine::Object* o = ctx.world().CreateObject(name, &wall->object());
    o->transform().SetLocalPosition(local);
    return &o->transform();
  }
  // The player at a bearing from the obstacle's forward axis (+X in the world), 3 units away.
  void PlaceAt(Vec3 offsetInObstacleSpace) {
    player->SetPosition(wall->transform().TransformPoint(offsetInObstacleSpace));
  }
  bool RayHitsWall() {
    const auto hit =
        engine::PhysicsWorld::Of(ctx).Raycast({kCentre + Vec3(-3, 0, 0), {1, 0, 0}}, 6);
    return hit.has_value();
  }

  engine::Context ctx;
  engine::ContextScope scope;
  engine::BoxCollider* box = nullptr;
  engine::MeshCollider* mesh = nullptr;
  Eventos* sequence = nullptr;
  obstaculo* wall = nullptr;
  engine::Transform* player = nullptr;
  int sequenceRuns = 0;
};

struct SideCase {
  const char* name;
  Vec3 offset;  // the player, in the obstacle's space
  bool front;
};

TEST_F(ObstaculoTest, ThePlayerInFrontGetsTheStartPointElseTheEndPoint) {
  const SideCase cases[] = {
      {"straight ahead", {0, 0, 3}, true},          {"ahead and right", {2, 0, 2}, true},
      {"ahead and left", {-2, 0, 2}, true},         {"exactly right (90)", {3, 0, 0}, false},
      {"exactly left (270)", {-3, 0, 0}, false},    {"behind", {0, 0, -3}, false},
      {"just ahead of right", {3, 0, 0.01f}, true},
  };
  ctx.Step(kDt);
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAt(c.offset);
    EXPECT_EQ(wall->GetPos(*player), c.front ? wall->startPos.get() : wall->endPos.get());
  }
}

// The course's walls face +Z, away from the players' start: a player walking up to one from the
// start begins the vault on its own side of the wall.
TEST_F(ObstaculoTest, ACourseWallGivesAPlayerComingFromTheStartTheNearSide) {
  obstaculo* course = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    course = Obstacle(ctx.world(), 10, 1.3f);
  }
  ctx.Step(kDt);
  player->SetPosition({10, 0, 0});
  engine::Transform* point = course->GetPos(*player);
  ASSERT_NE(point, nullptr);
  EXPECT_LT(point->position().z, 1.3f);
}

TEST_F(ObstaculoTest, WithoutAWidthLimitThePointsStayWhereTheyAre) {
  ctx.Step(kDt);
  PlaceAt({0.7f, 0, 3});
  engine::Transform* point = wall->GetPos(*player);
  EXPECT_EQ(point->localPosition(), kStartLocal);
}

struct WidthCase {
  const char* name;
  float limit;
  Vec3 offset;
  Vec3 expected;  // local position of the chosen point
};

TEST_F(ObstaculoTest, AWidthLimitBringsThePointLevelWithThePlayer) {
  const WidthCase cases[] = {
      {"within the limit, in front", 0.8f, {0.5f, 1, 3}, {0.5f, 0.2f, 1}},
      {"past the limit on the right", 0.8f, {2, 0, 3}, {0.8f, 0.2f, 1}},
      {"past the limit on the left, behind", 0.8f, {-2, 0, -3}, {-0.8f, 0.2f, -1}},
      {"a negative limit counts by its size", -0.8f, {-2, 0, 3}, {-0.8f, 0.2f, 1}},
  };
  ctx.Step(kDt);
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    wall->widthLimitPos = c.limit;
    PlaceAt(c.offset);
    const Vec3 local = wall->GetPos(*player)->localPosition();
    EXPECT_NEAR(glm::distance(local, c.expected), 0, 1e-4f) << local.x << " " << local.z;
  }
}

TEST_F(ObstaculoTest, OffColiderLetsThePlayerThroughAndOnColiderCloses) {
  ctx.Step(kDt);
  ASSERT_TRUE(RayHitsWall());
  wall->OffColider();
  EXPECT_FALSE(box->registered());
  EXPECT_FALSE(mesh->registered());
  EXPECT_FALSE(RayHitsWall());
  EXPECT_EQ(sequenceRuns, 1);
  wall->OnColider();
  EXPECT_TRUE(box->registered());
  EXPECT_TRUE(mesh->registered());
  ctx.Step(kDt);
  EXPECT_TRUE(RayHitsWall());
  EXPECT_EQ(sequenceRuns, 1);
}

TEST_F(ObstaculoTest, MissingPointsAndCollidersAreSkipped) {
  ctx.Step(kDt);
  wall->startPos = {};
  wall->col = {engine::Ref<engine::Collider>()};
  PlaceAt({0, 0, 3});
  EXPECT_EQ(wall->GetPos(*player), nullptr);
  wall->OffColider();
  EXPECT_FALSE(mesh->registered());
}

}  // namespace
}  // namespace cumbre::test
