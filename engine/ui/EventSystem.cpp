/*
 * Turns touches, mouse buttons and direct calls into events on interface objects. BeginFrame
 * samples the input and feeds it to PointerDown, PointerMove, PointerUp and PointerCancel, which
 * hit-test the point, climb the parents to a handler and call it. State per pointer lives in
 * pointers_: PointerDown records the press and drag targets, ProcessDrag and Release act on them,
 * and Release then erases the entry, except for the left mouse button, which goes on hovering.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// The active, enabled components of `object` that implement H, held so that a handler that
// destroys or disables another is seen before that one is called.
template <class H>
std::vector<std::pair<Ref<Component>, H*>> HandlersOn(const Object& object) {
  std::vector<std::pair<Ref<Component>, H*>> found;
  for (const auto& c : object.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<H*>(c.get())) found.emplace_back(c.get(), handler);
  }
  return found;
}

// The object itself or its nearest ancestor with a handler of kind H.
template <class H>
Object* FindTarget(Object* start) {
  for (Object* o = start; o; o = o->parent()) {
    // Disabled handlers do not count, so an object that has no others is passed over and its
    // parent may take the event.
    if (!HandlersOn<H>(*o).empty()) return o;
  }
  return nullptr;
}

// Calls every handler of kind H on `target` alone.
template <class H, class Call>
void ExecuteOn(Object* target, Call call) {
  if (!target) return;
  for (auto& [component, handler] : HandlersOn<H>(*target)) {
    if (component && component->isActiveAndEnabled()) call(*handler);
  }
}

// The deepest object that is, or contains, both arguments. It is null when either argument is null
// or they share no root, and UpdateHover then walks all the way up.
Object* CommonAncestor(Object* a, Object* b) {
  std::set<Object*> chain;
  for (Object* o = a; o; o = o->parent()) chain.insert(o);
  for (Object* o = b; o; o = o->parent()) {
    if (chain.contains(o)) return o;
  }
  return nullptr;
}

void CollectHits(Object& object, Vec2 point, Canvas& canvas, int& depth, std::vector<UiHit>& out) {
  if (!object.activeInHierarchy()) return;
  // One counter is shared by the whole walk of a canvas, parents before children, so it follows
  // drawing order: a parent gets 1, its first child 2, that child's own child 3, the next sibling
  // 4. An inactive object returns above and takes its subtree with it.
  ++depth;
  for (const auto& c : object.components()) {
    Graphic* g = ComponentAs<Graphic>(c.get());
    if (g && g->IsRaycastable() && g->rectTransform()->ContainsScreenPoint(point)) {
      out.push_back({&object, g, &canvas, depth});
    }
  }
  // Children are visited even when the point misses the parent, so a child that sticks out of its
  // parent's rectangle can still be hit.
  for (Object* child : object.children()) CollectHits(*child, point, canvas, depth, out);
}

PointerButton ButtonOf(int pointerId) {
  if (pointerId == -2) return PointerButton::Right;
  if (pointerId == -3) return PointerButton::Middle;
  // Fingers (ids from 0) and -1 both end here, so a tap carries the same button as a left click.
  return PointerButton::Left;
}

}  // namespace

EventSystem::EventSystem(Context& context) : context_(context) {
  // Installed first, so it also samples first; Sync() makes the order matter not at all.
  Input::Of(context);
}

EventSystem& EventSystem::Of(Context& context) {
  if (auto* events = context.Find<EventSystem>()) return *events;
  return context.Install<EventSystem>(context);
}

std::vector<UiHit> EventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<UiHit> hits;
  for (Canvas* canvas : Canvas::ActiveRootCanvases(context_)) {
    canvas->Sync();
    std::vector<UiHit> inCanvas;
    int depth = 0;
    CollectHits(canvas->object(), screenPoint, *canvas, depth, inCanvas);
    // CollectHits lists hits back to front, so they are appended in reverse: depths 1, 2, 4 become
    // 4, 2, 1. FrontHit relies on this when it takes the first entry.
    hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
  }
  return hits;
}

Object* EventSystem::FrontHit(Vec2 position) const {
  const auto hits = RaycastAll(position);
  return hits.empty() ? nullptr : hits.front().object;
}

EventSystem::Pointer& EventSystem::PointerFor(int pointerId) {
  // An existing entry is left as it is, so id and button are set only when the pointer is new.
  auto [it, added] = pointers_.try_emplace(pointerId);
  if (added) {
    it->second.data.pointerId = pointerId;
    it->second.data.button = ButtonOf(pointerId);
  }
  return it->second;
}

bool EventSystem::IsPointerDown(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.pressed;
}

const PointerEventData* EventSystem::pointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

// Exits what the pointer left and enters what it is now over, up to the ancestor both share.
void EventSystem::UpdateHover(Pointer& pointer, Object* over) {
  PointerEventData& d = pointer.data;
  Object* old = d.pointerEnter.get();
  if (old == over) return;
  // The shared ancestor and everything above it hear nothing. Moving from one button to its
  // sibling in the same panel exits the first and enters the second, while the panel stays
  // entered.
  Object* common = CommonAncestor(old, over);
  for (Object* o = old; o && o != common; o = o->parent()) {
    ExecuteOn<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.OnPointerExit(d); });
  }
  // Switched between the two loops, so exit handlers still read the object being left and enter
  // handlers read the new one.
  d.pointerEnter = over;
  d.enterEventCamera = nullptr;
  for (Object* o = over; o && o != common; o = o->parent()) {
    ExecuteOn<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.OnPointerEnter(d); });
  }
}

void EventSystem::SetSelected(Object* object) {
  Ref<Object> previous = selected_;
  if (previous.get() == object) return;
  // Set before the handlers run, so one that reads selected() already sees the new object. The old
  // object hears OnDeselect before the new one hears OnSelect.
  selected_ = object;
  ExecuteOn<SelectionHandler>(previous.get(), [](SelectionHandler& h) { h.OnDeselect(); });
  ExecuteOn<SelectionHandler>(object, [](SelectionHandler& h) { h.OnSelect(); });
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
  Pointer& p = PointerFor(pointerId);
  if (p.pressed) {
    log::Warn("pointer {} went down twice without a release; the second press is ignored",
              pointerId);
    return;
  }
  PointerEventData& d = p.data;
  // A press is not a movement, so the jump to its position must not count as one.
  d.delta = {0, 0};
  d.position = position;
  Object* over = FrontHit(position);
  d.currentObject = over;
  // Hover is updated before the press, so a finger enters an object before pressing it.
  if (TracksHover(pointerId)) UpdateHover(p, over);
  p.pressed = true;
  d.pressPosition = position;
  d.eligibleForClick = true;
  // Set before the potential-drag handlers run, so one that clears it has effect: ProcessDrag then
  // begins the drag at the next move, however short.
  d.useDragThreshold = true;
  d.dragging = false;
  d.pressEventCamera = nullptr;
  d.rawPointerPress = over;
  Object* press = FindTarget<PointerDownHandler>(over);
  ExecuteOn<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.OnPointerDown(d); });
  // A click handler stands in only when no down handler was found. Release sends a click only if
  // the object stored here is also the click target under the pointer.
  d.pointerPress = press ? press : FindTarget<PointerClickHandler>(over);
  d.pointerDrag = FindTarget<DragHandler>(over);
  ExecuteOn<InitializePotentialDragHandler>(
      d.pointerDrag.get(),
      [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
  // With nothing selectable under the pointer this passes null, which takes the focus from
  // whatever had it.
  SetSelected(FindTarget<SelectionHandler>(over));
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
  // Only the left mouse pointer may be created by a move, because it hovers before any press.
  if (!pointers_.contains(pointerId) && pointerId != kMouseLeftPointerId) return;
  Pointer& p = PointerFor(pointerId);
  PointerEventData& d = p.data;
  d.delta = position - d.position;
  d.position = position;
  Object* over = FrontHit(position);
  d.currentObject = over;
  if (TracksHover(pointerId)) UpdateHover(p, over);
  if (p.pressed) ProcessDrag(p);
}

void EventSystem::ProcessDrag(Pointer& pointer) {
  PointerEventData& d = pointer.data;
  Object* drag = d.pointerDrag.get();
  if (!drag) return;
  // The distance is measured from the press position, so small moves add up over frames. With the
  // default threshold of 10, a press at (100, 100) begins its drag at (106, 108), exactly 10 away,
  // but not at (106, 107), about 9.2 away.
  if (!d.dragging &&
      (!d.useDragThreshold || glm::length(d.position - d.pressPosition) >= dragThreshold)) {
    ExecuteOn<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
  }
  if (!d.dragging) return;
  // The drag belongs to another object, so the pressed one is released now. Clearing pointerPress
  // keeps Release from sending it a second up event or a click.
  if (d.pointerPress && d.pointerPress.get() != drag) {
    ExecuteOn<PointerUpHandler>(d.pointerPress.get(),
                                [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
  }
  // A finger at rest comes here every frame with a zero delta and sends no drag event. The target
  // is read from its Ref again because the handlers above may have destroyed it.
  if (d.delta != Vec2(0, 0)) {
    ExecuteOn<DragHandler>(d.pointerDrag.get(), [&](DragHandler& h) { h.OnDrag(d); });
  }
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
  Release(pointerId, position, true);
}

void EventSystem::PointerCancel(int pointerId) {
  auto it = pointers_.find(pointerId);
  // Passing the last known position means Release makes no final move.
  if (it != pointers_.end()) Release(pointerId, it->second.data.position, false);
}

void EventSystem::Release(int pointerId, Vec2 position, bool mayClick) {
  if (!IsPointerDown(pointerId)) return;
  // A release somewhere new is first played as a move, so hover and drag catch up. A press
  // released 50 pixels away in one step can thus still begin a drag, and if another object owns
  // that drag, the click is lost.
  if (position != pointers_.at(pointerId).data.position) PointerMove(pointerId, position);
  Pointer& p = pointers_.at(pointerId);
  PointerEventData& d = p.data;
  d.delta = {0, 0};
  Object* over = FrontHit(position);
  d.currentObject = over;
  // Held in a Ref of its own and tested again below, because an up handler may destroy the object
  // before its click.
  const Ref<Object> press = d.pointerPress;
  ExecuteOn<PointerUpHandler>(press.get(), [&](PointerUpHandler& h) { h.OnPointerUp(d); });
  const bool clicked = mayClick && press && d.eligibleForClick &&
                       press.get() == FindTarget<PointerClickHandler>(over);
  if (clicked) {
    ExecuteOn<PointerClickHandler>(press.get(),
                                   [&](PointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (d.dragging) {
    ExecuteOn<EndDragHandler>(d.pointerDrag.get(), [&](EndDragHandler& h) { h.OnEndDrag(d); });
  }
  // The press is cleared only after the up, click and end-drag handlers have run, so they still
  // see its data.
  p.pressed = false;
  d.dragging = false;
  d.eligibleForClick = false;
  d.pointerPress.reset();
  d.rawPointerPress.reset();
  d.pointerDrag.reset();
  if (pointerId == kMouseLeftPointerId) return;  // the mouse stays, hovering
  // A lifted finger is over nothing, so everything it had entered gets its exit event before the
  // entry goes.
  if (TracksHover(pointerId)) UpdateHover(p, nullptr);
  pointers_.erase(pointerId);
}

void EventSystem::ProcessTouches(const InputFrame& frame) {
  std::set<int> present;
  for (const Touch& touch : frame.touches) {
    present.insert(touch.fingerId);
    switch (touch.phase) {
      case TouchPhase::Began:
        PointerCancel(touch.fingerId);  // a finger whose end never came
        PointerDown(touch.fingerId, touch.position);
        // Marked after PointerDown, because the PointerCancel above may have erased the old entry.
        // Pointers pressed by direct calls stay unmarked, so the sweep below does not release them
        // for being absent from the frame.
        PointerFor(touch.fingerId).fromInput = true;
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        PointerMove(touch.fingerId, touch.position);
        break;
      case TouchPhase::Ended:
        PointerUp(touch.fingerId, touch.position);
        break;
      case TouchPhase::Canceled:
        PointerCancel(touch.fingerId);
        break;
    }
  }
  // A touch that vanished from the input without ending is released, so nothing stays held.
  std::vector<int> lost;
  // Ids are gathered first, because PointerCancel erases from pointers_ and would invalidate this
  // iteration.
  for (const auto& [id, pointer] : pointers_) {
    if (id >= 0 && pointer.fromInput && pointer.pressed && !present.contains(id))
      lost.push_back(id);
  }
  for (int id : lost) PointerCancel(id);
}

void EventSystem::ProcessMouse(const InputFrame& frame) {
  const MouseState& mouse = frame.mouse;
  // Buttons that are also fingers reach the interface once, as the fingers.
  if (!mouse.present || mouse.buttonsAreTouches) return;
  for (int b = 0; b < kMouseButtonCount; ++b) {
    // Buttons 0, 1 and 2 become ids -1, -2 and -3, clear of finger ids.
    const int id = -1 - b;
    // The left button's pointer moves every frame to carry the hover, the others only while held.
    // Down is handled before up, so a press and release within one frame still make a click.
    if (b == 0 || IsPointerDown(id)) PointerMove(id, mouse.position);
    if (mouse.down[b]) PointerDown(id, mouse.position);
    if (mouse.up[b]) PointerUp(id, mouse.position);
  }
}

void EventSystem::BeginFrame(float) {
  Input& input = Input::Of(context_);
  input.Sync();
  for (Canvas* canvas : Canvas::ActiveRootCanvases(context_)) canvas->Sync();
  ProcessTouches(input.frame());
  ProcessMouse(input.frame());
}

}  // namespace engine
