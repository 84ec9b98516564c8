#pragma once
// The client's user-interface event system: the hit test at a screen point, and the pointer
// events (enter, exit, down, drag, up, click) that the frame's touches and mouse become.
//
// Each frame, in BeginFrame, it first makes the Input service sample (Input::Sync), so it sees
// the same snapshot as the rest of the frame whatever order the two were installed in, then
// turns each touch (pointer id = finger id) and the mouse buttons (ids -1, -2, -3) into events.
// Bots and tests may also press the interface directly with PointerDown/Move/Up.
//
// A press goes to the nearest object, from the front hit upwards, with a pointer-down handler
// (else a click handler); that object gets the release wherever it happens, and the click when
// the release is over it again. Drags go to the nearest drag handler; they begin once the
// pointer has moved `dragThreshold` pixels, and a drag that begins away from the pressed object
// (a finger sliding off a button onto a scrolling area) releases the press without a click.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Canvas;
class Context;
class Graphic;
struct InputFrame;

// One hit of the hit test. The pointers stay valid until objects are destroyed.
struct UiHit {
  Object* object = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  int depth = 0;  // drawing order within its canvas; later is in front

  const std::string& name() const { return object->name(); }
  const std::string& tag() const { return object->tag(); }
  int layer() const { return object->layer(); }
};

class EventSystem : public System {
 public:
  explicit EventSystem(Context& context);
  // The client's event system, installed on first use (after the Input service).
  static EventSystem& Of(Context& context);

  // Pixels a pressed pointer must move before a drag begins.
  float dragThreshold = 10;

  // Every raycast target under the point, front first: canvases by sorting order, then by
  // drawing order (later siblings and children in front of what they cover).
  std::vector<UiHit> RaycastAll(Vec2 screenPoint) const;

  void BeginFrame(float dt) override;

  void PointerDown(int pointerId, Vec2 position);
  // Ignored for a pointer that is neither down nor the mouse.
  void PointerMove(int pointerId, Vec2 position);
  void PointerUp(int pointerId, Vec2 position);
  // Released without a click (a touch the device cancelled).
  void PointerCancel(int pointerId);
  bool IsPointerDown(int pointerId) const;
  // The pointer's current event data, or nullptr when it is not known.
  const PointerEventData* pointerData(int pointerId) const;

  // The control with the focus, or nullptr.
  Object* selected() const { return selected_.get(); }
  void SetSelected(Object* object);

 private:
  struct Pointer {
    PointerEventData data;
    bool pressed = false;
    bool fromInput = false;  // fed by the frame's input, not by a direct call
  };

  Pointer& PointerFor(int pointerId);
  Object* FrontHit(Vec2 position) const;
  void UpdateHover(Pointer& pointer, Object* over);
  void ProcessDrag(Pointer& pointer);
  void Release(int pointerId, Vec2 position, bool mayClick);
  void ProcessTouches(const InputFrame& frame);
  void ProcessMouse(const InputFrame& frame);
  static bool TracksHover(int pointerId) { return pointerId >= kMouseLeftPointerId; }

  Context& context_;
  std::map<int, Pointer> pointers_;
  Ref<Object> selected_;
};

}  // namespace engine
