/*
 * Keeps an interface element inside the screen by clamping its centre on the two axes separately.
 * Activation reads the rectangle's current position, runs it through the helpers and writes the
 * result back once, so a later move or resize is not corrected until the next activation.
 */
#include "multiplayer/FixPos.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace cumbre {

namespace {

float KeepOnAxis(float position, float halfExtent, float screen) {
  // An element that fills the axis has to leave here, because std::clamp needs a lower bound no
  // greater than its upper one. On a screen of 800, a half extent of 100 turns position 750 into
  // 700, while a half extent of 450 gives 400.
  if (2 * halfExtent >= screen) return screen / 2;
  return std::clamp(position, halfExtent, screen - halfExtent);
}

}  // namespace

engine::Vec2 KeepOnScreen(engine::Vec2 position, engine::Vec2 size, float scale,
                          engine::Vec2 screen) {
  const engine::Vec2 half = size * scale * 0.5f;
  return {KeepOnAxis(position.x, half.x, screen.x), KeepOnAxis(position.y, half.y, screen.y)};
}

engine::Vec2 ScreenSize(const engine::Component& component) {
  const engine::Screen& screen = engine::Screen::Of(component.context());
  return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

float CanvasScale(const engine::Canvas* canvas, const engine::RectTransform& rect) {
  if (!canvas) canvas = rect.canvas();
  return canvas ? canvas->scaleFactor() : 1.0f;
}

engine::Vec2 ScreenPosition(const engine::RectTransform& rect) {
  const engine::Vec3 at = rect.transform().position();
  return {at.x, at.y};
}

void PlaceOnScreen(engine::RectTransform& rect, engine::Vec2 position,
                   const engine::Canvas* canvas) {
  const engine::Vec2 p =
      KeepOnScreen(position, rect.size(), CanvasScale(canvas, rect), ScreenSize(rect));
  rect.transform().SetPosition({p.x, p.y, 0});
}

void FixPos::OnActivate() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) {
    engine::log::Warn("FixPos on '{}': no rectangle; the element stays where it is",
                      object().name());
    return;
  }
  PlaceOnScreen(*rect, ScreenPosition(*rect), canvas.get());
}

void FixPos::Describe(engine::TypeBuilder<FixPos>& t) {
  t.Field("canvas", &FixPos::canvas);
}

}  // namespace cumbre
