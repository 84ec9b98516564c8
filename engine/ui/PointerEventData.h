#pragma once
// What a pointer event carries, and the interfaces through which components receive pointer
// events. A component implements the interfaces it cares about; the event system finds it on
// the object under the pointer or on the nearest ancestor that has one.
//
// Pointer ids: fingers are 0 and up; the mouse buttons are -1 (left), -2 (right), -3 (middle).
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

class Camera;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

inline constexpr int kMouseLeftPointerId = -1;

struct PointerEventData {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vec2 position{0, 0};          // screen pixels
  Vec2 delta{0, 0};             // movement since the previous event of this pointer
  Vec2 pressPosition{0, 0};     // where it went down
  Ref<Object> pointerEnter;     // what it is over
  Ref<Object> pointerPress;     // what took the press (and gets the release and the click)
  Ref<Object> rawPointerPress;  // what was hit when it went down
  Ref<Object> pointerDrag;      // what takes the drag
  Ref<Object> currentObject;    // the front hit of this event
  // Overlay canvases need no camera; these stay null until camera-space canvases exist.
  const Camera* pressEventCamera = nullptr;
  const Camera* enterEventCamera = nullptr;
  bool dragging = false;
  bool eligibleForClick = false;
  // A drag starts once the pointer has moved the event system's threshold from where it went
  // down; a handler may clear this when it is pressed to take every movement at once.
  bool useDragThreshold = true;

  // The scene-wired form: [pointerId, position, delta, pressPosition, button].
  operator Value() const;
  // Reads that form back; nothing when the value is not one.
  static std::optional<PointerEventData> FromValue(const Value& value);
};

struct PointerEnterHandler {
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct PointerExitHandler {
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct PointerDownHandler {
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct PointerUpHandler {
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct PointerClickHandler {
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Called on the drag target when the pointer goes down, before any movement.
struct InitializePotentialDragHandler {
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct BeginDragHandler {
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct DragHandler {
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
struct EndDragHandler {
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
// Every pointer event a component can take: for components that pass them all on.
struct AllPointerHandlers : PointerEnterHandler,
                            PointerExitHandler,
                            PointerDownHandler,
                            PointerUpHandler,
                            PointerClickHandler,
                            BeginDragHandler,
                            DragHandler,
                            EndDragHandler {};
// The event system's selection (the control that has the focus) moved to or from this object.
struct SelectionHandler {
  virtual ~SelectionHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};

}  // namespace engine
