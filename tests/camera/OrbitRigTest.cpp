// The orbit rig and its switcher: where the camera sits for the axis values, and how walls pull
// it in.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "camera/OrbitRig.h"
#include "camera/RigCameraControl.h"
#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

constexpr float kRigDt = 1.0f / 60;

class OrbitRigTest : public ::testing::Test {
 protected:
  OrbitRigTest() : scope(ctx) {
    RegisterGameTypes();
    engine::RegisterPhysicsTypes();
    // Stays open to the end of the constructor, so the pivot's position, the rig's distance and
    // the switcher's link are all in place when construction closes.
    engine::World::Construction construction(ctx.world());
    target = &ctx.world().CreateObject("Pivot")->transform();
    target->SetPosition({2, 1.5f, 3});
    rig = ctx.world().CreateObject("Rig")->AddComponent<OrbitRig>();
    rig->distance = 5;
    control = ctx.world().CreateObject("Switch")->AddComponent<RigCameraControl>();
    control->rig = rig;
  }

  engine::Context ctx;
  engine::ContextScope scope;
  engine::Transform* target = nullptr;
  OrbitRig* rig = nullptr;
  RigCameraControl* control = nullptr;
};

TEST_F(OrbitRigTest, SetTargetMakesTheRigFollowAndLookAtIt) {
  control->SetTarget(target);
  EXPECT_EQ(rig->follow.get(), target);
  EXPECT_EQ(rig->lookAt.get(), target);
}

struct OrbitCase {
  float bearing;
  float elevation;
  Vec3 offset;  // from the target, at distance 5
};

TEST_F(OrbitRigTest, TheCameraSitsOnTheOrbitAndFacesTheTarget) {
  const float s = 5 * std::sqrt(0.5f);
  // Bearing 0 puts the camera on the negative z side of the target, and 90 on the negative x side.
  // Elevation splits the distance of 5: at 45 degrees height and depth are both 5 x 0.7071 = 3.54,
  // and at -30 the camera sits 2.5 below the target.
  const OrbitCase cases[] = {
      {0, 0, {0, 0, -5}},
      {90, 0, {-5, 0, 0}},
      {180, 0, {0, 0, 5}},
      {0, 45, {0, s, -s}},
      {0, -30, {0, -2.5f, -5 * std::cos(glm::radians(30.0f))}},
  };
  control->SetTarget(target);
  for (const OrbitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bearing << " " << c.elevation);
    rig->horizontalAxis = c.bearing;
    rig->verticalAxis = c.elevation;
    ctx.Step(kRigDt);
    const Vec3 offset = rig->transform().position() - target->position();
    EXPECT_NEAR(glm::distance(offset, c.offset), 0, 1e-3f);
    // The offset runs from target to camera, so its negation is the wanted view direction; a dot
    // product of 1 between unit vectors means the rig faces that way.
    const Vec3 toTarget = glm::normalize(-offset);
    EXPECT_NEAR(glm::dot(rig->transform().forward(), toTarget), 1, 1e-4f);
  }
}

TEST_F(OrbitRigTest, AxesWrapAndStayInRange) {
  control->SetTarget(target);
  // The bearing wraps by full turns, 370 to 10 and -30 to 330, while the elevation clamps to the
  // rig's limits. The rig writes the corrected values back to its axis fields, which is where they
  // are read.
  rig->horizontalAxis = 370;
  rig->verticalAxis = 200;
  ctx.Step(kRigDt);
  EXPECT_NEAR(rig->horizontalAxis, 10, 1e-4f);
  EXPECT_EQ(rig->verticalAxis, rig->maxVertical);
  rig->horizontalAxis = -30;
  rig->verticalAxis = -200;
  ctx.Step(kRigDt);
  EXPECT_NEAR(rig->horizontalAxis, 330, 1e-4f);
  EXPECT_EQ(rig->verticalAxis, rig->minVertical);
}

TEST_F(OrbitRigTest, AWallBehindTheTargetPullsTheCameraIn) {
  {
    engine::World::Construction construction(ctx.world());
    auto* wall = ctx.world().CreateObject("Wall")->AddComponent<engine::BoxCollider>();
    wall->size = {10, 10, 0.5f};
    // The wall is 0.5 thick, so its near face is 2.25 - 0.25 = 2 from the target, well inside the
    // orbit distance of 5.
    wall->transform().SetPosition(target->position() + Vec3(0, 0, -2.25f));
  }
  ctx.Step(kRigDt);
  control->SetTarget(target);
  rig->verticalAxis = 0;
  ctx.Step(kRigDt);
  const float gap = glm::distance(rig->transform().position(), target->position());
  EXPECT_LT(gap, 2);
  EXPECT_GE(gap, rig->minDistance);
}

TEST_F(OrbitRigTest, WithoutATargetTheRigStaysPut) {
  rig->transform().SetPosition({7, 7, 7});
  ctx.Step(kRigDt);
  EXPECT_EQ(rig->transform().position(), Vec3(7, 7, 7));
  // With its rig link cleared the switcher has nothing to pass the target to, so follow must stay
  // empty.
  control->rig = {};
  control->SetTarget(target);
  EXPECT_FALSE(rig->follow);
}

}  // namespace
}  // namespace cumbre::test
