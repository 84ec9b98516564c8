// Path queries, mesh sampling and surface ray casts on courses built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "NavScenes.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMesh.h"

namespace engine {
namespace {

using navtest::AddFloor;
using navtest::TestSettings;

std::unique_ptr<NavMesh> Bake(const NavGeometry& g, NavSettings s = TestSettings()) {
  NavMeshData data;
  std::string error;
  EXPECT_TRUE(BakeNavMesh(g, s, data, error)) << error;
  auto mesh = NavMesh::Create(std::move(data), error);
  EXPECT_TRUE(mesh) << error;
  return mesh;
}

// A 20 × 20 floor with a wall 12 m wide and 2 m high across its middle (z in [-0.5, 0.5]).
NavGeometry WallCourse() {
  NavGeometry g;
  AddFloor(g, 20, 20);
  g.AddBox(Mat4(1.0f), {0, 1, 0}, {12, 2, 1});
  return g;
}

// Ground at y = 0 for z < 0, a ramp of `degrees` rising along +z, and a plateau at its top.
NavGeometry RampCourse(float degrees) {
  NavGeometry g;
  AddFloor(g, 8, 10, {0, 0, -5});
  const float rad = glm::radians(degrees);
  const float length = 6;
  const float top = length * std::sin(rad);
  const float run = length * std::cos(rad);
  const Mat4 ramp =
      glm::rotate(glm::translate(Mat4(1.0f), {0, top / 2, run / 2}), -rad, Vec3(1, 0, 0));
  g.AddBox(ramp, {0, -0.25f, 0}, {8, 0.5f, length});
  AddFloor(g, 8, 8, {0, top, run + 4});
  return g;
}

// Ground, then a flight of steps each `rise` high and 1 m deep, then a landing.
NavGeometry StairCourse(float rise) {
  NavGeometry g;
  AddFloor(g, 8, 10, {0, 0, -5});
  for (int i = 1; i <= 5; ++i) {
    const float h = rise * static_cast<float>(i);
    g.AddBox(Mat4(1.0f), {0, h / 2, i - 0.5f}, {8, h, 1});
  }
  g.AddBox(Mat4(1.0f), {0, rise * 5 / 2, 9}, {8, rise * 5, 8});
  return g;
}

bool CrossesWall(const NavPath& path) {
  for (size_t i = 1; i < path.corners.size(); ++i) {
    for (int k = 0; k <= 20; ++k) {
      const Vec3 p = glm::mix(path.corners[i - 1], path.corners[i], k / 20.0f);
      if (std::abs(p.x) < 6 && std::abs(p.z) < 0.5f) return true;
    }
  }
  return false;
}

TEST(NavPathTest, GoesAroundAnObstacle) {
  auto mesh = Bake(WallCourse());
  const NavPath path = mesh->CalculatePath({0, 0, -5}, {0, 0, 5});
  ASSERT_EQ(path.status, PathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().z, -5, 0.1f);
  EXPECT_NEAR(path.corners.back().z, 5, 0.1f);
  EXPECT_FALSE(CrossesWall(path));
  // Around the end of the wall, kept off it by the agent radius.
  EXPECT_GT(path.Length(), 2 * std::hypot(6.5f, 5.0f) - 0.5f);
  EXPECT_TRUE(std::any_of(path.corners.begin(), path.corners.end(),
                          [](Vec3 c) { return std::abs(c.x) >= 6.3f; }));
}

struct ClimbCase {
  const char* name;
  NavGeometry (*course)(float);
  float amount;
  float top;  // height of the course's top
  PathStatus expected;
};

class NavClimbTest : public testing::TestWithParam<ClimbCase> {};

TEST_P(NavClimbTest, ReachesTheTopOnlyWhenWalkable) {
  const ClimbCase& c = GetParam();
  auto mesh = Bake(c.course(c.amount));
  const NavPath path = mesh->CalculatePath({0, 0, -5}, {0, c.top, 10});
  EXPECT_EQ(path.status, c.expected);
  ASSERT_FALSE(path.corners.empty());
  if (c.expected == PathStatus::Complete) {
    EXPECT_GT(path.corners.back().y, 1.4f);
  } else {
    EXPECT_LT(path.corners.back().y, 0.5f);
  }
}

NavGeometry Ramp(float degrees) {
  return RampCourse(degrees);
}
NavGeometry Stairs(float rise) {
  return StairCourse(rise);
}

INSTANTIATE_TEST_SUITE_P(
    SlopesAndSteps, NavClimbTest,
    testing::Values(ClimbCase{"gentleRamp", Ramp, 25, 2.54f, PathStatus::Complete},
                    ClimbCase{"steepRamp", Ramp, 60, 5.2f, PathStatus::Partial},
                    ClimbCase{"lowSteps", Stairs, 0.3f, 1.5f, PathStatus::Complete},
                    ClimbCase{"highSteps", Stairs, 0.6f, 3.0f, PathStatus::Partial}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavPathTest, UnreachableDestinationGivesAPartialPathToTheNearestPoint) {
  NavGeometry g;
  AddFloor(g, 10, 10);
  AddFloor(g, 4, 4, {0, 0, 10});  // an island beyond a 3 m gap
  auto mesh = Bake(g);
  const NavPath path = mesh->CalculatePath({0, 0, 0}, {0, 0, 10});
  EXPECT_EQ(path.status, PathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_NEAR(path.corners.back().z, 4.5f, 0.3f);  // the floor's edge less the agent radius
  EXPECT_NEAR(path.corners.back().x, 0, 0.3f);
}

TEST(NavPathTest, EndsOffTheMeshGiveAnInvalidPath) {
  auto mesh = Bake(WallCourse());
  for (auto [from, to] :
       {std::pair{Vec3(0, 0, -5), Vec3(100, 0, 0)}, std::pair{Vec3(0, 50, -5), Vec3(0, 0, 5)},
        std::pair{Vec3(NAN, 0, 0), Vec3(0, 0, 5)},
        std::pair{Vec3(0, 0, -5), Vec3(INFINITY, 0, 0)}}) {
    NavPath path;
    path.corners.push_back({1, 2, 3});
    mesh->CalculatePath(from, to, path);
    EXPECT_EQ(path.status, PathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
  }
}

TEST(NavSampleTest, FindsTheNearestPointWithinTheRadius) {
  auto mesh = Bake(WallCourse());
  const NavHit above = mesh->SamplePosition({3, 1, -5}, 2);
  ASSERT_TRUE(above.hit);
  EXPECT_NEAR(above.position.y, 0, 0.15f);
  EXPECT_NEAR(above.position.x, 3, 0.01f);
  EXPECT_NEAR(above.distance, 1, 0.15f);

  // On the wall's top nothing is walkable from the floor's side, but its top is mesh of its own:
  // a point beside the floor's edge is brought back onto the floor.
  const NavHit outside = mesh->SamplePosition({10.5f, 0, 0}, 2);
  ASSERT_TRUE(outside.hit);
  EXPECT_LT(outside.position.x, 10);

  for (auto [point, radius] :
       {std::pair{Vec3(0, 5, -5), 2.0f}, std::pair{Vec3(0, 0, -5), 0.0f},
        std::pair{Vec3(NAN, 0, 0), 5.0f}, std::pair{Vec3(0, 0, -5), -1.0f}}) {
    EXPECT_FALSE(mesh->SamplePosition(point, radius).hit);
  }
}

TEST(NavRaycastTest, StopsAtWallsAndPassesOpenGround) {
  auto mesh = Bake(WallCourse());
  const NavHit blocked = mesh->Raycast({0, 0, -5}, {0, 0, 5});
  ASSERT_TRUE(blocked.hit);
  EXPECT_NEAR(blocked.position.z, -1.0f, 0.25f);  // the wall face less the agent radius
  EXPECT_NEAR(blocked.position.y, 0, 0.15f);
  EXPECT_NEAR(blocked.distance, 4.0f, 0.25f);
  EXPECT_LT(blocked.normal.z, -0.9f);

  const NavHit open = mesh->Raycast({-8, 0, -5}, {8, 0, -5});
  EXPECT_FALSE(open.hit);
  EXPECT_NEAR(open.position.x, 8, 0.01f);
  EXPECT_NEAR(open.position.y, 0, 0.15f);

  const NavHit offMesh = mesh->Raycast({0, 30, 0}, {0, 0, 5});
  EXPECT_TRUE(offMesh.hit);
  EXPECT_EQ(offMesh.position, Vec3(0, 30, 0));
}

TEST(NavBakeTest, RefusesBadInputNamingWhatIsWrong) {
  NavGeometry good;
  AddFloor(good, 4, 4);
  NavGeometry badIndex = good;
  badIndex.indices[4] = 99;
  NavGeometry notFinite = good;
  notFinite.vertices[2].y = NAN;
  NavSettings steep = TestSettings();
  steep.maxSlope = 95;
  NavSettings flat = TestSettings();
  flat.agentRadius = 0;
  struct Case {
    const NavGeometry& geometry;
    NavSettings settings;
    const char* message;
  };
  for (const Case& c :
       {Case{badIndex, TestSettings(), "triangle 1"}, Case{notFinite, TestSettings(), "vertex 2"},
        Case{good, steep, "maxSlope"}, Case{good, flat, "agentRadius"}}) {
    NavMeshData data;
    std::string error;
    EXPECT_FALSE(BakeNavMesh(c.geometry, c.settings, data, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(NavBakeTest, LargeAreasAreBakedInTiles) {
  NavGeometry g;
  AddFloor(g, 60, 30);
  auto mesh = Bake(g);  // 64-cell tiles of 12.8 m
  EXPECT_GE(mesh->tileCount(), 5 * 3);
  const NavPath path = mesh->CalculatePath({-29, 0, -14}, {29, 0, 14});
  EXPECT_EQ(path.status, PathStatus::Complete);
  // Corridors through large polygons are near-shortest, not exact.
  EXPECT_GE(path.Length(), std::hypot(58.0f, 28.0f) - 0.01f);
  EXPECT_LE(path.Length(), std::hypot(58.0f, 28.0f) * 1.05f);
}

}  // namespace
}  // namespace engine
