#pragma once
// Pointer events of an object as bound events, so scenes wire them to any component's method
// (persistent calls marked "dynamic" receive the event in its Value form, see PointerEventData)
// and code adds listeners. Having one makes the object take presses and drags itself.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/fwd.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class PointerEvents : public Component, public AllPointerHandlers {
 public:
  using PointerEvent = Event<const PointerEventData&>;

  // Scene fields.
  PointerEvent onPointerEnter;
  PointerEvent onPointerExit;
  PointerEvent onPointerDown;
  PointerEvent onPointerUp;
  PointerEvent onPointerClick;
  PointerEvent onBeginDrag;
  PointerEvent onDrag;
  PointerEvent onEndDrag;

  void OnPointerEnter(PointerEventData& data) override { onPointerEnter.Invoke(data); }
  void OnPointerExit(PointerEventData& data) override { onPointerExit.Invoke(data); }
  void OnPointerDown(PointerEventData& data) override { onPointerDown.Invoke(data); }
  void OnPointerUp(PointerEventData& data) override { onPointerUp.Invoke(data); }
  void OnPointerClick(PointerEventData& data) override { onPointerClick.Invoke(data); }
  void OnBeginDrag(PointerEventData& data) override { onBeginDrag.Invoke(data); }
  void OnDrag(PointerEventData& data) override { onDrag.Invoke(data); }
  void OnEndDrag(PointerEventData& data) override { onEndDrag.Invoke(data); }

  static void Describe(TypeBuilder<PointerEvents>& t);
};

}  // namespace engine
