/*
 * Converts points between world, viewport and screen, and tests boxes against the camera's view.
 * World points pass through the view and projection matrices into a viewport of 0..1, then through
 * pixelRect into pixels; the way back inverts each step. In both directions z carries the depth in
 * front of the camera in world units, so a converted point can be converted back. Matrices are
 * computed anew on each call from the current transform, settings and screen size.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("rect", &Camera::rect);
}

void Camera::OnCreate() {
  RenderSystem::Of(context()).AddCamera(*this);
}

Camera* Camera::Main() {
  return RenderSystem::Of(Context::Current()).mainCamera();
}

Vec4 Camera::pixelRect() const {
  const Screen& screen = Screen::Of(context());
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  // rect holds shares of the screen: x, y, width and height. A width of 0.5 on 1920 pixels is 960.
  return {rect.x * w, rect.y * h, rect.z * w, rect.w * h};
}

float Camera::aspect() const {
  const Vec4 r = pixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
  // Degenerate settings from a scene would give a singular matrix: keep them just valid.
  const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  const float near = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near, since equal planes would divide by zero in the projection.
  const float far = std::max(farClipPlane, near * 1.001f);
  // Left-handed with clip depth from -1 to 1; ViewportToWorldPoint and Sees rely on that range.
  return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect(), 1e-4f), near, far);
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Scale is left out, so view depth stays in world units even under a scaled parent.
  const Mat4 cameraToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(cameraToWorld);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
  const Vec4 clip = projectionMatrix() * view;
  // A point in the eye's own plane has w = 0 and cannot be divided; it lands in the middle of the
  // viewport.
  const Vec2 ndc = clip.w != 0 ? Vec2(clip) / clip.w : Vec2(0);
  // Maps -1..1 to 0..1. The third value is the view depth, negative behind the camera, not the
  // clip depth.
  return {(ndc + 1.0f) * 0.5f, view.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Vec2 ndc = Vec2(viewport) * 2.0f - 1.0f;
  // Depth -1 is the near plane in this projection.
  Vec4 nearPoint = glm::inverse(projectionMatrix()) * Vec4(ndc, -1, 1);
  nearPoint /= nearPoint.w;
  // Depth grows linearly along the line from the eye through the near-plane point.
  const Vec3 view = Vec3(nearPoint) * (viewport.z / nearPoint.z);
  // The point is relative to the eye: with the near plane at 0.1, a depth of 10 has scaled it by
  // 100.
  return transform().position() + transform().rotation() * view;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  const Vec4 r = pixelRect();
  // The lower limits avoid a division by zero when rect has no area.
  return {(screen.x - r.x) / std::max(r.z, 1e-6f), (screen.y - r.y) / std::max(r.w, 1e-6f),
          screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  const Vec4 r = pixelRect();
  return {r.x + viewport.x * r.z, r.y + viewport.y * r.w, viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
  // Clamped as in projectionMatrix, so the ray starts on the same near plane, and apart from the
  // eye, which gives normalize a direction.
  const float near = std::max(nearClipPlane, 1e-4f);
  const Vec3 origin = ViewportToWorldPoint({viewport.x, viewport.y, near});
  return {origin, glm::normalize(origin - transform().position())};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

bool Camera::Sees(const Bounds& bounds) const {
  const Mat4 viewProjection = projectionMatrix() * worldToCameraMatrix();
  std::array<Vec4, 8> clip;
  const auto corners = bounds.Corners();
  for (size_t i = 0; i < corners.size(); ++i) clip[i] = viewProjection * Vec4(corners[i], 1);
  // Hidden when every corner lies outside one and the same clip plane.
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      // Compares with w instead of dividing by it, so corners behind the eye are judged correctly
      // too.
      const bool allOutside = std::all_of(clip.begin(), clip.end(),
                                          [&](const Vec4& c) { return side * c[axis] > c.w; });
      if (allOutside) return false;
    }
  }
  // Errs towards visible: a box outside the view may still pass when no single plane has all its
  // corners outside.
  return true;
}

}  // namespace engine
