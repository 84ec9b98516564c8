#pragma once
// A perspective camera: projection between the world, its viewport (0..1 from the bottom left,
// with depth in world units along the camera's forward axis) and the screen (pixels from the
// bottom left of the client's Screen). The main camera is the first active one tagged
// "MainCamera".
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/fwd.h"
#include "engine/render/Bounds.h"

namespace engine {

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public Component {
 public:
  // Scene fields.
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Vec4 rect{0, 0, 1, 1};  // viewport x, y, width, height as fractions of the screen

  void OnCreate() override;

  // The current client's main camera, or nullptr.
  static Camera* Main();

  // The viewport in pixels: x, y, width, height.
  Vec4 pixelRect() const;
  float aspect() const;
  Mat4 projectionMatrix() const;
  Mat4 worldToCameraMatrix() const;

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // `viewport.z` / `screen.z` is the depth in front of the camera.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // Rays from the near plane through the point, away from the camera.
  Ray ViewportPointToRay(Vec3 viewport) const;
  Ray ScreenPointToRay(Vec3 screen) const;

  // Whether any part of world-space `bounds` lies inside the view volume.
  bool Sees(const Bounds& bounds) const;

  static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace engine
