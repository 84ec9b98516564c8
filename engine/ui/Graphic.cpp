/*
 * Finds a graphic's canvas through its RectTransform and decides whether the hit test may consider
 * it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

Canvas* Graphic::canvas() const {
  const RectTransform* rect = rectTransform();
  return rect ? rect->canvas() : nullptr;
}

bool Graphic::IsRaycastable() const {
  // The rectTransform() test is required: CollectHits dereferences it as soon as this returns
  // true.
  return raycastTarget && isActiveAndEnabled() && rectTransform() &&
         CanvasGroup::BlocksRaycastsAt(object());
}

void Graphic::OnCreate() {
  if (!rectTransform()) {
    log::Error("'{}' has a {} but no RectTransform: it is never drawn or hit", object().name(),
               TypeName().empty() ? "graphic" : TypeName());
  }
}

}  // namespace engine
