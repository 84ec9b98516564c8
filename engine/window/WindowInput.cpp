/*
 * Translates a desktop window's mouse, keys, typed text and touches into the ScriptedInput it
 * holds, from which Sample takes each frame. Points arrive in window pixels and are flipped to the
 * game's bottom-left origin first. Mouse buttons act both as mouse buttons and as fingers 0 and 1,
 * while touch screen contacts get ids from 2 up. While the pointers are left to the script, mouse
 * motion, buttons and touches are ignored here, but keys and text still pass.
 */
#include "engine/window/WindowInput.h"

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/window/internal/UiLayout.h"

namespace engine {

namespace {

// The middle button also yields 0, so callers have to rule it out before using the finger.
int ButtonFinger(MouseButton button) {
  return button == MouseButton::Right ? 1 : 0;
}

InputField* FocusedField(Context& context) {
  Object* selected = EventSystem::Of(context).selected();
  InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
  return field && field->isFocused() ? field : nullptr;
}

}  // namespace

WindowInput::WindowInput(Context& context, int width, int height)
    : context_(context), width_(width), height_(height) {
  script_.SetScreenSize(width, height);
  script_.SetPlatform({.isPhone = false, .isTouchScreen = true});
  script_.SetMousePresent(true);
}

// Flips y with the current height: in a window 720 high, y = 20 from the top becomes 700 from the
// bottom.
Vec2 WindowInput::GamePoint(Vec2 windowPoint) const {
  return {windowPoint.x, static_cast<float>(height_) - windowPoint.y};
}

void WindowInput::MouseMotion(Vec2 windowPoint) {
  if (pointersLeft_) return;
  const Vec2 point = GamePoint(windowPoint);
  script_.SetMousePosition(point);
  // There is one pointer, so with both buttons held the two fingers move together.
  for (int finger : {0, 1}) {
    if (script_.IsTouching(finger)) script_.TouchMove(finger, point);
  }
}

// Takes a game point and selects the first entry under it, the entry's position in the list being
// the option's index. False means no open list was hit, and the press goes on as an ordinary one.
bool WindowInput::ChooseInOpenDropdown(Vec2 point) {
  for (Dropdown* dropdown : context_.world().FindComponents<Dropdown>()) {
    if (!dropdown->isExpanded() || !dropdown->isActiveAndEnabled()) continue;
    const std::vector<Rect> entries = window::DropdownEntries(*dropdown);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i].Contains(point)) continue;
      dropdown->Select(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void WindowInput::MouseButton(engine::MouseButton button, bool down, Vec2 windowPoint) {
  if (pointersLeft_) return;
  const Vec2 point = GamePoint(windowPoint);
  const int finger = ButtonFinger(button);
  script_.SetMousePosition(point);
  if (down) {
    // A press that chose an entry is used up: no button goes down and no finger begins. The
    // release that follows finds finger 0 not touching and ends nothing.
    if (button == MouseButton::Left && ChooseInOpenDropdown(point)) return;
    script_.PressMouse(button);
    if (button != MouseButton::Middle && !script_.IsTouching(finger)) {
      script_.TouchBegin(finger, point);
    }
    return;
  }
  script_.ReleaseMouse(button);
  if (button != MouseButton::Middle && script_.IsTouching(finger)) script_.TouchEnd(finger, point);
}

void WindowInput::Key(std::string_view name, bool down) {
  if (!IsKnownKey(name)) return;
  if (!down) {
    script_.ReleaseKey(name);
    if (auto it = keysHeld_.find(name); it != keysHeld_.end()) keysHeld_.erase(it);
    return;
  }
  script_.PressKey(name);
  // Remembered only so that ReleaseAll can let go of the keys pressed through the window.
  keysHeld_.emplace(name);
  if (name != "backspace") return;
  if (InputField* field = FocusedField(context_)) field->Backspace();
}

void WindowInput::TypeText(std::string_view utf8) {
  if (InputField* field = FocusedField(context_)) field->TypeText(std::string(utf8));
}

// Gives a new contact the next id and a known one its old id. Ids are not reused while a finger
// remains: with 2 and 3 down, lifting 2 and touching again gives 4. Once all are lifted, counting
// restarts at 2.
int WindowInput::FingerFor(int64_t deviceFinger) {
  auto [it, added] = touchFingers_.try_emplace(deviceFinger, nextTouchFinger_);
  if (added) ++nextTouchFinger_;
  return it->second;
}

void WindowInput::Finger(int64_t deviceFinger, TouchPhase phase, Vec2 windowPoint) {
  if (pointersLeft_) return;
  const Vec2 point = GamePoint(windowPoint);
  const int finger = FingerFor(deviceFinger);
  const bool touching = script_.IsTouching(finger);
  switch (phase) {
    case TouchPhase::Began:
      if (!touching) script_.TouchBegin(finger, point);
      return;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (touching) script_.TouchMove(finger, point);
      return;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (touching) script_.TouchEnd(finger, point);
      touchFingers_.erase(deviceFinger);
      if (touchFingers_.empty()) nextTouchFinger_ = kFirstTouchFinger;
      return;
  }
}

void WindowInput::Resize(int width, int height) {
  // Keeps the last usable height, which GamePoint needs for its flip.
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
  script_.SetScreenSize(width, height);
}

void WindowInput::ReleaseAll() {
  for (const std::string& key : keysHeld_) script_.ReleaseKey(key);
  keysHeld_.clear();
  // The script owns the pointers now, so losing the focus must not break off its touches.
  if (pointersLeft_) return;
  for (engine::MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    script_.ReleaseMouse(button);
  }
  // Starts at 0 to include the two mouse fingers. nextTouchFinger_ bounds the loop, so it is reset
  // only afterwards.
  for (int finger = 0; finger < nextTouchFinger_; ++finger) {
    if (script_.IsTouching(finger)) script_.TouchCancel(finger);
  }
  touchFingers_.clear();
  nextTouchFinger_ = kFirstTouchFinger;
}

InputFrame WindowInput::Sample() {
  InputFrame frame = script_.Sample();
  frame.mouse.buttonsAreTouches = true;
  return frame;
}

}  // namespace engine
