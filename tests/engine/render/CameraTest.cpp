/*
 * Checks the camera's conversions between world, viewport and screen points, its choice of main
 * camera and its view-volume test, then the limits on Screen's size and dpi. Viewport points run
 * from 0 to 1 across the camera's rect, screen points are in pixels, and in both z is the depth in
 * front of the camera. Screen supplies the pixel size that the projection depends on, so the
 * fixture sets it to 1600 by 900 first.
 */
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/platform/Screen.h"
#include "tests/support/VecExpect.h"

namespace engine {
namespace {

using testsupport::ExpectNear;

// ctx_ must be declared before scope_: members are built in order and destroyed in reverse, so the
// scope ends while its context still exists. Camera::Main() takes no argument and relies on that
// scope.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : scope_(ctx_) {
    RegisterRenderTypes();
    Object* o = ctx_.world().CreateObject("Main Camera");
    o->SetTag(kMainCameraTag);
    camera_ = o->AddComponent<Camera>();
    Screen::Of(ctx_).SetSize(1600, 900);
  }

  Context ctx_;
  ContextScope scope_;
  Camera* camera_;
};

TEST_F(CameraTest, ProjectsAlongItsAxes) {
  // Looking down +Z from the origin, 60 degrees tall.
  ExpectNear(camera_->WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10}, 1e-5f);
  // Half of the 60 degree view gives the top edge: 10 * tan(30) is about 5.77 at depth 10. Times
  // 16/9, the right edge is about 10.26.
  const float top = 10 * std::tan(glm::radians(30.0f));
  ExpectNear(camera_->WorldToViewportPoint({0, top, 10}), {0.5f, 1, 10}, 1e-5f);
  const float right = top * 1600.0f / 900.0f;
  ExpectNear(camera_->WorldToViewportPoint({right, 0, 10}), {1, 0.5f, 10}, 1e-5f);
  ExpectNear(camera_->WorldToScreenPoint({right, top, 10}), {1600, 900, 10}, 1e-2f);
  ExpectNear(camera_->WorldToScreenPoint({-right, -top, 10}), {0, 0, 10}, 1e-2f);
  EXPECT_LT(camera_->WorldToViewportPoint({0, 0, -5}).z, 0);  // behind
}

TEST_F(CameraTest, ProjectionRoundTrips) {
  struct Case {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
    Vec4 rect;
    Vec3 world;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}, {1, 2, 15}},
      {"turned and raised", {3, 10, -4}, {20, 135, 0}, 45, {0, 0, 1, 1}, {-2, 4, -9}},
      {"rolled", {0, 1, 0}, {0, 30, 40}, 75, {0, 0, 1, 1}, {3, 0, 8}},
      {"half-screen viewport", {1, 1, 1}, {0, -60, 0}, 60, {0.5f, 0.25f, 0.5f, 0.5f}, {-6, 2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera_->transform().SetPosition(c.position);
    camera_->transform().SetEulerAngles(c.euler);
    camera_->fieldOfView = c.fov;
    camera_->rect = c.rect;
    const Vec3 viewport = camera_->WorldToViewportPoint(c.world);
    EXPECT_GT(viewport.z, 0);
    ExpectNear(camera_->ViewportToWorldPoint(viewport), c.world, 1e-3f);
    const Vec3 screen = camera_->WorldToScreenPoint(c.world);
    ExpectNear(camera_->ScreenToWorldPoint(screen), c.world, 1e-3f);
    ExpectNear(camera_->ScreenToViewportPoint(screen), viewport, 1e-5f);
    // The screen ray through a point's projection passes through the point.
    const Ray ray = camera_->ScreenPointToRay(screen);
    // The dot product gives the point of the ray nearest to c.world, which equals c.world only if
    // the ray passes through it. This relies on a direction of unit length.
    const float along = glm::dot(c.world - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), c.world, 1e-3f);
    EXPECT_NEAR(glm::dot(ray.origin - c.position, camera_->transform().forward()),
                camera_->nearClipPlane, 1e-4f);
  }
}

TEST_F(CameraTest, ScreenRayThroughTheCentreLooksForward) {
  camera_->transform().SetPosition({0, 2, 0});
  camera_->transform().SetEulerAngles({0, 90, 0});
  const Ray ray = camera_->ScreenPointToRay({800, 450, 0});
  // A yaw of 90 degrees turns +Z to +X. The ray starts on the near plane, 0.3 ahead of the camera,
  // not at the camera itself.
  ExpectNear(ray.origin, {0.3f, 2, 0}, 1e-4f);
  ExpectNear(ray.direction, {1, 0, 0}, 1e-5f);
}

TEST_F(CameraTest, TheMainCameraIsTheFirstActiveOneTagged) {
  EXPECT_EQ(Camera::Main(), camera_);
  Object* other = ctx_.world().CreateObject("Other");
  auto* second = other->AddComponent<Camera>();
  Object* spare = ctx_.world().CreateObject("Spare");
  spare->SetTag(kMainCameraTag);
  auto* third = spare->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera_);
  // With the first camera inactive the search passes over the untagged second one and takes the
  // third. Disabling the component rules a camera out just as deactivating its object does.
  camera_->object().SetActive(false);
  EXPECT_EQ(Camera::Main(), third);
  third->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_NE(second, nullptr);
}

TEST_F(CameraTest, SeesOnlyWhatLiesInItsViewVolume) {
  struct Case {
    const char* name;
    Bounds bounds;
    bool seen;
  };
  // At depth 10 the view reaches about 10.26 to each side. A box centred at x 50 with half width
  // 0.5 stays outside, while half width 45 brings its edge in to x 5.
  const Case cases[] = {
      {"ahead", {{0, 0, 10}, {0.5f, 0.5f, 0.5f}}, true},
      {"behind", {{0, 0, -10}, {0.5f, 0.5f, 0.5f}}, false},
      {"far to the side", {{50, 0, 10}, {0.5f, 0.5f, 0.5f}}, false},
      {"reaching in from the side", {{50, 0, 10}, {45, 1, 1}}, true},
      {"beyond the far plane", {{0, 0, 2000}, {1, 1, 1}}, false},
      {"around the camera", {{0, 0, 0}, {1, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(camera_->Sees(c.bounds), c.seen);
  }
}

TEST(ScreenTest, RefusesEmptySizes) {
  Context ctx;
  log::Capture capture;
  Screen& screen = Screen::Of(ctx);
  // A refused size leaves both dimensions alone, so the width is still the default 1920.
  screen.SetSize(0, 600);
  EXPECT_EQ(screen.width(), 1920);
  EXPECT_TRUE(capture.Contains("screen size 0x600 refused"));
  screen.SetSize(800, 600);
  EXPECT_EQ(screen.height(), 600);
  screen.SetDpi(-1);
  EXPECT_EQ(screen.dpi(), 160.0f);
}

}  // namespace
}  // namespace engine
