#pragma once
// The base of everything a canvas draws (images, texts). A graphic is what the user-interface
// hit test finds: an enabled graphic that is a raycast target, on an active object whose
// groups block raycasts, under an active canvas.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/fwd.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;

class Graphic : public Component {
 public:
  // Scene fields.
  Color color;
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  Canvas* canvas() const;
  // Whether the hit test may find it at all (the point aside).
  bool IsRaycastable() const;

  void OnCreate() override;

  template <class T>
  static void DescribeGraphic(TypeBuilder<T>& t) {
    t.Field("color", &T::color).Field("raycastTarget", &T::raycastTarget);
  }
};

}  // namespace engine
