/*
 * Registers the bound events as fields under their own member names; these are the members the
 * handler overrides invoke, so a listener wired through a field hears the matching pointer event.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/core/Registry.h"

namespace engine {

void PointerEvents::Describe(TypeBuilder<PointerEvents>& t) {
  t.Field("onPointerEnter", &PointerEvents::onPointerEnter)
      .Field("onPointerExit", &PointerEvents::onPointerExit)
      .Field("onPointerDown", &PointerEvents::onPointerDown)
      .Field("onPointerUp", &PointerEvents::onPointerUp)
      .Field("onPointerClick", &PointerEvents::onPointerClick)
      .Field("onBeginDrag", &PointerEvents::onBeginDrag)
      .Field("onDrag", &PointerEvents::onDrag)
      .Field("onEndDrag", &PointerEvents::onEndDrag);
}

}  // namespace engine
