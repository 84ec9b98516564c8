#pragma once
// Keeps a screen element (a chat window) inside the screen: when it is shown, it moves just far
// enough that no part of it lies past a screen edge. The helpers below serve every control that
// must stay on screen (the touch-control layout editor's too).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Canvas.h"

namespace cumbre {

// The nearest point to `position` (a screen point, in pixels) at which an element of `size`
// canvas units centred there lies wholly on a screen of `screen` pixels, with `scale` pixels
// per canvas unit. An element wider or taller than the screen is centred on that axis.
engine::Vec2 KeepOnScreen(engine::Vec2 position, engine::Vec2 size, float scale,
                          engine::Vec2 screen);

// The screen size of the component's client, in pixels.
engine::Vec2 ScreenSize(const engine::Component& component);
// Pixels per canvas unit: those of `canvas`, or else of the rectangle's own canvas, or else 1.
float CanvasScale(const engine::Canvas* canvas, const engine::RectTransform& rect);
// The rectangle's screen position (its world x and y on an overlay canvas).
engine::Vec2 ScreenPosition(const engine::RectTransform& rect);
// Places the rectangle at `position` (z 0), moved onto the screen as KeepOnScreen says.
void PlaceOnScreen(engine::RectTransform& rect, engine::Vec2 position,
                   const engine::Canvas* canvas);

class FixPos : public engine::Component {
 public:
  engine::Ref<engine::Canvas> canvas;

  void OnActivate() override;

  static void Describe(engine::TypeBuilder<FixPos>& t);
};

}  // namespace cumbre
