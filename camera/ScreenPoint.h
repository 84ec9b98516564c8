#pragma once
// Where a world point shows on a screen canvas, for markers that follow world objects: on the
// point while it is on screen, on the border pointing towards it while it is not.
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace cumbre {

struct ScreenPoint {
  engine::Vec2 point{0, 0};  // pixels from the canvas's bottom left
  bool behind = false;       // behind the camera
  bool onScreen = false;     // in front of the camera and inside the canvas
};

// Projects `world` through `camera` onto a canvas of `size` pixels. A point behind the camera
// is reflected about the screen centre, so the way to turn is the side it lies on.
ScreenPoint Project(const engine::Camera& camera, engine::Vec3 world, engine::Vec2 size);
// Where a marker for `world` goes: on screen, kMarkerAbove units above the point along the
// camera's up; off screen or behind, the point itself, for the border to point at.
inline constexpr float kMarkerAbove = 0.2f;
ScreenPoint ProjectMarker(const engine::Camera& camera, engine::Vec3 world, engine::Vec2 size);
// The point `inset` pixels inside the canvas border where the line from the centre through `p`
// leaves it. A point at the centre itself goes to the bottom border.
engine::Vec2 ProjectToEdge(engine::Vec2 p, engine::Vec2 size, float inset);
// The bearing from the canvas centre to `p`, in degrees (0 = right, 90 = up), in [0, 360).
float BearingFromCentre(engine::Vec2 p, engine::Vec2 size);

}  // namespace cumbre
