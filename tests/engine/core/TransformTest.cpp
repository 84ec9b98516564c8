/*
 * Checks how a child transform's world pose follows from its parent's, how reparenting treats that
 * pose, and how a parent's move reaches its descendants.
 */
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "tests/support/VecExpect.h"

namespace engine {
namespace {

using testsupport::ExpectNear;

class TransformTest : public ::testing::Test {
 protected:
  Context ctx{"test"};
  ContextScope scope{ctx};
  Transform& parent = ctx.world().CreateObject("P")->transform();
  Transform& child = ctx.world().CreateObject("C", &parent.object())->transform();
};

TEST_F(TransformTest, WorldPoseComposesThroughTheParent) {
  parent.SetPosition({1, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  child.SetLocalPosition({0, 0, 1});
  // Scale makes (0, 0, 1) into (0, 0, 2), the 90 degree yaw turns it to (2, 0, 0), and the
  // parent's position adds 1 to x.
  ExpectNear(child.position(), {3, 0, 0});
  ExpectNear(child.forward(), {1, 0, 0});
  ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
  ExpectNear(parent.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
  EXPECT_NEAR(child.eulerAngles().y, 90, 1e-3f);
}

TEST_F(TransformTest, SetParentKeepsOrResetsTheWorldPose) {
  parent.SetPosition({5, 0, 0});
  Transform& other = ctx.world().CreateObject("O")->transform();
  other.SetPosition({1, 2, 3});
  other.SetParent(&parent);
  ExpectNear(other.position(), {1, 2, 3});
  // World (1, 2, 3) less the parent's (5, 0, 0).
  ExpectNear(other.localPosition(), {-4, 2, 3});
  // With false the local position stays, so it becomes the world position.
  other.SetParent(nullptr, false);
  ExpectNear(other.position(), {-4, 2, 3});
}

TEST_F(TransformTest, ParentingUnderADescendantIsRefused) {
  parent.SetParent(&child);
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_EQ(child.parent(), &parent);
}

TEST_F(TransformTest, FindLookAtAndVersion) {
  Transform& grandchild = ctx.world().CreateObject("G", &child.object())->transform();
  EXPECT_EQ(parent.Find("C/G"), &grandchild);
  EXPECT_EQ(parent.Find("C/X"), nullptr);
  // Moving the root must raise the version two levels down.
  const auto before = grandchild.worldVersion();
  parent.Translate({0, 1, 0});
  EXPECT_GT(grandchild.worldVersion(), before);
  // The child now stands at (0, 1, 0), so the target lies straight along x.
  child.LookAt(Vec3(10, 1, 0));
  ExpectNear(child.forward(), {1, 0, 0});
}

}  // namespace
}  // namespace engine
