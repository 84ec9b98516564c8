/*
 * Turns world points into canvas pixels and, for points out of view, into a spot on the border and
 * an angle. Project does the camera work; ProjectMarker calls it once to learn whether the point
 * shows and again for the raised point. ProjectToEdge and BearingFromCentre are plain geometry on
 * the resulting pixels.
 */
#include "camera/ScreenPoint.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace cumbre {

ScreenPoint Project(const engine::Camera& camera, engine::Vec3 world, engine::Vec2 size) {
  engine::Vec3 viewport = camera.WorldToViewportPoint(world);
  ScreenPoint out;
  out.behind = viewport.z < 0;
  // A viewport point (0.8, 0.3) becomes (0.2, 0.7).
  if (out.behind) viewport = {1 - viewport.x, 1 - viewport.y, viewport.z};
  out.point = {viewport.x * size.x, viewport.y * size.y};
  out.onScreen = !out.behind && out.point.x >= 0 && out.point.x <= size.x && out.point.y >= 0 &&
                 out.point.y <= size.y;
  return out;
}

ScreenPoint ProjectMarker(const engine::Camera& camera, engine::Vec3 world, engine::Vec2 size) {
  const ScreenPoint shown = Project(camera, world, size);
  if (!shown.onScreen) return shown;
  // onScreen now speaks for the raised point, so a target just below the top border can come back
  // as off screen.
  return Project(camera, world + camera.transform().up() * kMarkerAbove, size);
}

engine::Vec2 ProjectToEdge(engine::Vec2 p, engine::Vec2 size, float inset) {
  const engine::Vec2 centre = size * 0.5f;
  engine::Vec2 d = p - centre;
  // With both parts 0 the last line would divide by zero.
  if (d.x == 0 && d.y == 0) d = {0, -1};
  const float slope = size.y / size.x;
  // Through the top or bottom when steeper than the screen's diagonal (|d.y| > slope |d.x|).
  if (std::abs(d.y) > slope * std::abs(d.x)) {
    const float y = d.y < 0 ? inset : size.y - inset;
    // On 1920 x 1080 with inset 40, p = (1060, 790) gives d = (100, 250); x is 960 + 100 * 500 /
    // 250 = 1160 and y is 1040.
    return {centre.x + d.x * (centre.y - inset) / std::abs(d.y), y};
  }
  const float x = d.x < 0 ? inset : size.x - inset;
  return {x, centre.y + d.y * (centre.x - inset) / std::abs(d.x)};
}

float BearingFromCentre(engine::Vec2 p, engine::Vec2 size) {
  const engine::Vec2 d = p - size * 0.5f;
  const float degrees = engine::Atan2Deg(d.y, d.x);
  return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace cumbre
