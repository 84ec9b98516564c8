// Queries against hand-placed colliders.
#include <gmock/gmock.h>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"

namespace engine::tests {
namespace {

using ::testing::ElementsAre;

// Asks the physics world for ray hits, sweeps, overlaps and closest points around colliders at
// known places, so each expected distance can be worked out by hand. Colliders are found as soon
// as they are placed, enabled or given a mesh, with no step in between; only the test that changes
// a transform afterwards has to step first. Where an argument or a mesh is bad, the tests capture
// the log and expect a message and an empty result instead of a failure.
class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaycastReportsPointNormalDistanceAndCollider) {
  BoxCollider* wall = Box("wall", {0, 0, 10}, {4, 4, 2});
  wall->object().SetTag("muro");
  const auto hit = physics().Raycast({{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
  // The box is 2 deep around z = 10, so its near face is at 9, and the normal there points back at
  // the ray.
  EXPECT_NEAR(hit->distance, 9, 1e-3);
  EXPECT_NEAR(hit->point.z, 9, 1e-3);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3);
  EXPECT_EQ(hit->tag(), "muro");
  EXPECT_EQ(&hit->object(), &wall->object());
}

TEST_F(QueryTest, RaycastRespectsDistanceAndDirection) {
  Box("wall", {0, 0, 10}, {4, 4, 2});
  struct Case {
    Vec3 direction;
    float maxDistance;
    bool hits;
  };
  // The near face at 9 lies between the limits 8.99 and 9.01. A direction of length 5 still
  // measures distance in world units, and a zero direction hits nothing.
  const Case cases[] = {
      {{0, 0, 1}, 8.99f, false}, {{0, 0, 1}, 9.01f, true}, {{0, 0, 5}, 9.5f, true},
      {{0, 0, -1}, 100, false},  {{0, 0, 0}, 100, false},  {{0, 0, 1}, kInfinity, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(physics().Raycast({{0, 0, 0}, c.direction}, c.maxDistance).has_value(), c.hits)
        << c.direction.z << " over " << c.maxDistance;
  }
}

TEST_F(QueryTest, LayerMasksAndTriggerPolicyChooseWhatIsHit) {
  // The three boxes stand in line, so the collider returned tells which nearer ones were passed
  // over.
  BoxCollider* zone = Box("zone", {0, 0, 5}, {4, 4, 2}, 8, true);
  BoxCollider* ignored = Box("ignored", {0, 0, 10}, {4, 4, 2}, Layers::kIgnoreRaycast);
  BoxCollider* wall = Box("wall", {0, 0, 15}, {4, 4, 2}, 9);
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    Collider* expected;
  };
  // The default ray layers leave out kIgnoreRaycast, so with triggers ignored the ray goes on to
  // the wall, while a mask of all layers stops at the middle box. UseGlobal follows
  // queriesHitTriggers, which is on at this point.
  const Case cases[] = {
      {Layers::DefaultRayLayers(), QueryTriggers::Collide, zone},
      {Layers::DefaultRayLayers(), QueryTriggers::Ignore, wall},
      {Layers::DefaultRayLayers(), QueryTriggers::UseGlobal, zone},
      {LayerMask::All(), QueryTriggers::Ignore, ignored},
      {LayerMask::Of(9), QueryTriggers::Collide, wall},
      {LayerMask::Of(7), QueryTriggers::Collide, nullptr},
  };
  for (const Case& c : cases) {
    const auto hit = physics().Raycast(ray, kInfinity, c.mask, c.triggers);
    EXPECT_EQ(hit ? hit->collider : nullptr, c.expected) << c.mask.bits;
  }
  physics().queriesHitTriggers = false;
  // With no trigger argument the query follows the global setting, so turning it off lets the ray
  // through the zone.
  EXPECT_EQ(physics().Raycast(ray, kInfinity, Layers::DefaultRayLayers())->collider, wall);
}

TEST_F(QueryTest, RaycastAllSortsByDistanceWithOneHitPerCollider) {
  // Created out of order, so that sorting by distance cannot be mistaken for creation order.
  BoxCollider* far = Box("far", {0, 0, 20}, {1, 1, 1});
  BoxCollider* near = Box("near", {0, 0, 5}, {1, 1, 1});
  SphereCollider* middle = Sphere("middle", {0, 0, 12}, 1);
  const auto hits = physics().RaycastAll({{0, 0, 0}, {0, 0, 1}});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, near);
  EXPECT_EQ(hits[1].collider, middle);
  EXPECT_EQ(hits[2].collider, far);
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3);
  EXPECT_NEAR(hits[1].distance, 11, 1e-3);
  EXPECT_NEAR(hits[2].distance, 19.5f, 1e-3);
}

TEST_F(QueryTest, ARayStartingInsideAColliderDoesNotHitIt) {
  // The room reaches 5 units around the ray's origin; the ray leaves through its far side without
  // reporting it.
  Box("room", {0, 0, 0}, {10, 10, 10});
  BoxCollider* beyond = Box("beyond", {0, 0, 20}, {2, 2, 2});
  const auto hit = physics().Raycast({{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, beyond);
}

TEST_F(QueryTest, LinecastStopsAtTheSegmentsEnd) {
  BoxCollider* post = Box("post", {0, 0, 5}, {1, 1, 1});
  // The post's near face is at 4.5, beyond a segment that ends at 4 and within one that ends at 6.
  EXPECT_FALSE(physics().Linecast({0, 0, 0}, {0, 0, 4}));
  const auto hit = physics().Linecast({0, 0, 0}, {0, 0, 6});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, post);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3);
  EXPECT_FALSE(physics().Linecast({0, 0, 0}, {0, 0, 6}, LayerMask::Of(3)));
}

TEST_F(QueryTest, SphereCheckAndOverlapUseMasksAndComeInCreationOrder) {
  SphereCollider* a = Sphere("a", {1, 0, 0}, 0.5f);
  BoxCollider* b = Box("b", {-1, 0, 0}, {1, 1, 1}, 8);
  SphereCollider* c = Sphere("c", {0, 1, 0}, 0.5f);
  Sphere("far", {10, 0, 0}, 0.5f);
  // All three have their nearest surface 0.5 from the centre, so distance does not decide the
  // order. The same 0.5 separates the radii 0.6 and 0.4 below.
  EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 0.75f), ElementsAre(a, b, c));
  EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 0.75f, LayerMask::Of(8)), ElementsAre(b));
  EXPECT_TRUE(physics().CheckSphere({0, 0, 0}, 0.6f));
  EXPECT_FALSE(physics().CheckSphere({0, 0, 0}, 0.4f));
  EXPECT_FALSE(physics().CheckSphere({0, 0, 0}, 0.75f, LayerMask::Of(5)));
  log::Capture capture;
  // A negative radius gives an empty result and exactly one log entry.
  EXPECT_TRUE(physics().OverlapSphere({0, 0, 0}, -1).empty());
  EXPECT_EQ(capture.entries().size(), 1u);
}

TEST_F(QueryTest, OverlapBoxHonoursItsRotation) {
  SphereCollider* side = Sphere("side", {2.5f, 0, 0}, 0.2f);
  const Vec3 half{3, 0.5f, 0.5f};
  EXPECT_THAT(physics().OverlapBox({0, 0, 0}, half), ElementsAre(side));
  // The quarter turn lays the box's long axis along z, leaving it only 0.5 wide along x, short of
  // the sphere that begins at 2.3.
  EXPECT_TRUE(physics().OverlapBox({0, 0, 0}, half, AngleAxis(90, kUp)).empty());
  Sphere("ahead", {0, 0, 2.5f}, 0.2f);
  EXPECT_EQ(physics().OverlapBox({0, 0, 0}, half, AngleAxis(90, kUp)).size(), 1u);
}

TEST_F(QueryTest, SphereCastMeetsWhatTheRayWouldMiss) {
  // The post's side is at x = 0.3, so a ray along x = 0 passes it, as does a sphere of radius 0.2,
  // but one of radius 0.5 touches its edge.
  BoxCollider* post = Box("post", {0.8f, 0, 10}, {1, 1, 1});
  EXPECT_FALSE(physics().Raycast({{0, 0, 0}, {0, 0, 1}}));
  const auto hit = physics().SphereCast({{0, 0, 0}, {0, 0, 1}}, 0.5f, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, post);
  // The distance is how far the sphere's centre travels. It touches the edge while still sqrt(0.25
  // - 0.09) = 0.4 short of the face at 9.5, so about 9.1.
  EXPECT_GT(hit->distance, 9.0f);
  EXPECT_LT(hit->distance, 9.5f);
  EXPECT_FALSE(physics().SphereCast({{0, 0, 0}, {0, 0, 1}}, 0.2f, 20));
}

TEST_F(QueryTest, ClosestPointOnEachKindOfCollider) {
  BoxCollider* box = Box("box", {0, 0, 0}, {2, 2, 2});
  SphereCollider* sphere = Sphere("sphere", {10, 0, 0}, 1);
  auto* mesh = Place("ramp", {20, 0, 0})->AddComponent<MeshCollider>();
  mesh->SetMesh(MeshData{{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3}});
  struct Case {
    Collider* collider;
    Vec3 point, expected;
  };
  // A point inside the box is its own closest point. Outside points land on the surface, and for
  // the flat mesh one beyond its border is held to the edge, as 23 becomes 21.
  const Case cases[] = {
      {box, {5, 0, 0}, {1, 0, 0}},       {box, {3, 3, 0}, {1, 1, 0}},
      {box, {0.5f, 0, 0}, {0.5f, 0, 0}}, {sphere, {10, 5, 0}, {10, 1, 0}},
      {mesh, {20, 3, 0}, {20, 0, 0}},    {mesh, {23, 1, 0}, {21, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 p = c.collider->ClosestPoint(c.point);
    EXPECT_NEAR(glm::length(p - c.expected), 0, 2e-3)
        << c.collider->object().name() << " " << p.x << "," << p.y << "," << p.z;
  }
}

TEST_F(QueryTest, AMovedTransformMovesItsColliderAtTheNextStep) {
  BoxCollider* box = Box("box", {0, 0, 10}, {1, 1, 1});
  box->transform().SetPosition({0, 0, 20});
  // Queries see a changed transform only after a step has carried it over to the collider.
  Step();
  const auto hit = physics().Raycast({{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 19.5f, 1e-3);
  box->transform().SetLocalScale({1, 1, 4});
  Step();
  // Scaled by 4, the box reaches 2 units from its centre at 20, so the face is at 18.
  EXPECT_NEAR(physics().Raycast({{0, 0, 0}, {0, 0, 1}})->distance, 18, 1e-3);
}

TEST_F(QueryTest, InactiveAndDisabledCollidersAreNotFound) {
  BoxCollider* box = Box("box", {0, 0, 5}, {1, 1, 1});
  box->SetEnabled(false);
  EXPECT_FALSE(physics().Raycast({{0, 0, 0}, {0, 0, 1}}));
  box->SetEnabled(true);
  EXPECT_TRUE(physics().Raycast({{0, 0, 0}, {0, 0, 1}}));
  box->object().SetActive(false);
  EXPECT_FALSE(physics().Raycast({{0, 0, 0}, {0, 0, 1}}));
}

TEST_F(QueryTest, MeshColliderValidatesItsData) {
  log::Capture capture;
  auto* bad = Place("bad", {0, 0, 5})->AddComponent<MeshCollider>();
  // The third index points past the two vertices given, so the mesh is refused with a message
  // naming the object.
  bad->SetMesh(MeshData{{{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}});
  ASSERT_FALSE(capture.entries().empty());
  EXPECT_THAT(capture.entries().back().text, ::testing::HasSubstr("'bad'"));
  EXPECT_THAT(capture.entries().back().text, ::testing::HasSubstr("outside the 2 vertices"));
  auto* missing = Place("missing", {0, 0, 5})->AddComponent<MeshCollider>();
  missing->SetMesh(std::string("no-such-mesh"));
  EXPECT_THAT(capture.entries().back().text, ::testing::HasSubstr("no-such-mesh"));
  // Both objects stand in the ray's path, but neither got a usable shape.
  EXPECT_FALSE(physics().Raycast({{0, 0, 0}, {0, 0, 1}}));
}

TEST_F(QueryTest, NamedMeshAssetsAreShared) {
  ASSERT_TRUE(MeshAssets::Register(
      "quad", {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3}}));
  auto* a = Place("a", {0, 0, 5})->AddComponent<MeshCollider>();
  a->SetMesh(std::string("quad"));
  auto* b = Place("b", {0, 0, 8})->AddComponent<MeshCollider>();
  b->SetMesh(std::string("quad"));
  // Two colliders naming the same asset get the same mesh data, yet each is hit at its own place.
  EXPECT_EQ(a->meshData(), b->meshData());
  const auto hits = physics().RaycastAll({{0, 0, 0}, {0, 0, 1}});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[1].distance, 8, 1e-3);
}

}  // namespace
}  // namespace engine::tests
