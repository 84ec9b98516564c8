#pragma once
// The root of a user interface drawn over the screen. Its rectangle covers the screen, in canvas
// units: screen pixels divided by the scale factor, which is either constant or follows the
// screen's size against a reference resolution (so a layout made for one phone fits another).
// Canvases with a higher sorting order are in front; between equal orders, the one activated
// later is in front. A canvas below another canvas is part of that one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr std::array<std::pair<std::string_view, CanvasScaleMode>, 2> values{
      {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
       {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}}};
};

class Canvas : public Component {
 public:
  static constexpr int kExecutionOrder = -9100;

  // Scene fields.
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
  float constantScaleFactor = 1;       // for ConstantPixelSize
  Vec2 referenceResolution{800, 600};  // for ScaleWithScreenSize
  float matchWidthOrHeight = 0;        // 0 follows the width, 1 the height, between blends the two

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  Vec2 screenSize() const;
  // The screen in pixels: (0, 0, width, height).
  Rect pixelRect() const;
  bool isRootCanvas() const;
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

  // Lays the rectangle of a root canvas over the screen; cheap when nothing changed. Runs on
  // activation, at the start of every frame the event system runs, and before rectangle reads.
  void Sync();

  // The client's active root canvases, front first.
  static std::vector<Canvas*> ActiveRootCanvases(Context& context);

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  static void Describe(TypeBuilder<Canvas>& t);

 private:
  bool warnedNoRect_ = false;
  bool syncing_ = false;  // the layout reads sizes, which sync: once is enough
};

}  // namespace engine
