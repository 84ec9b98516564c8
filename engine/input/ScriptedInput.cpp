/*
 * Turns calls made between frames into the per-frame snapshots that Sample returns. Fingers keep
 * their current state plus what the last sample saw, so phases and deltas come from comparing the
 * two. Buttons and keys instead queue their changes, and each sample applies at most one per
 * button or key. Sampling therefore changes state: it advances the queues, drops ended fingers and
 * clears the scroll.
 */
#include "engine/input/ScriptedInput.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

namespace {

// Queues a press (true) or a release unless the key or button already ends up that way.
void QueueEdge(std::deque<bool>& queue, bool held, bool press) {
  // The last queued change, or the held state when none waits, is what the button or key will end
  // up as. Two taps on a released key queue true, false, true, false and take four samples;
  // pressing a key twice queues one press.
  const bool finalState = queue.empty() ? held : queue.back();
  if (finalState != press) queue.push_back(press);
}

// Applies at most one queued change, so a press and a release land on separate frames.
void ApplyEdge(std::deque<bool>& queue, bool& held, bool& down, bool& up) {
  if (queue.empty()) return;
  held = queue.front();
  queue.pop_front();
  (held ? down : up) = true;
}

void CheckKey(std::string_view name) {
  if (!IsKnownKey(name)) {
    throw std::invalid_argument(fmt::format("unknown key name '{}'", name));
  }
}

int ButtonIndex(MouseButton button) {
  const int index = static_cast<int>(button);
  if (index < 0 || index >= kMouseButtonCount) {
    throw std::invalid_argument(fmt::format("unknown mouse button {}", index));
  }
  return index;
}

}  // namespace

ScriptedInput::Finger& ScriptedInput::FingerDown(int fingerId, const char* action) {
  auto it = fingers_.find(fingerId);
  // A finger with its end already fed counts as lifted, though it stays in the map until that end
  // is reported.
  if (it == fingers_.end() || it->second.ending) {
    throw std::invalid_argument(
        fmt::format("cannot {} finger {}: it is not down", action, fingerId));
  }
  return it->second;
}

void ScriptedInput::TouchBegin(int fingerId, Vec2 position) {
  if (fingerId < 0) throw std::invalid_argument(fmt::format("finger id {} is negative", fingerId));
  // The id becomes free only after the sample that reports the finger's end, so a new touch cannot
  // hide the old one's release.
  if (fingers_.contains(fingerId)) {
    throw std::invalid_argument(
        fmt::format("finger {} is already down (or its release is not yet reported)", fingerId));
  }
  fingers_[fingerId].position = position;
}

void ScriptedInput::TouchMove(int fingerId, Vec2 position) {
  FingerDown(fingerId, "move").position = position;
}

void ScriptedInput::TouchEnd(int fingerId) {
  FingerDown(fingerId, "end").ending = TouchPhase::Ended;
}

void ScriptedInput::TouchEnd(int fingerId, Vec2 position) {
  Finger& finger = FingerDown(fingerId, "end");
  finger.position = position;
  finger.ending = TouchPhase::Ended;
}

void ScriptedInput::TouchCancel(int fingerId) {
  FingerDown(fingerId, "cancel").ending = TouchPhase::Canceled;
}

bool ScriptedInput::IsTouching(int fingerId) const {
  auto it = fingers_.find(fingerId);
  // Turns true as soon as TouchBegin is fed and false as soon as the end is, without waiting for a
  // sample.
  return it != fingers_.end() && !it->second.ending;
}

void ScriptedInput::SetMousePosition(Vec2 position) {
  mouse_.position = position;
}

void ScriptedInput::PressMouse(MouseButton button) {
  const int i = ButtonIndex(button);
  QueueEdge(mouseEdges_[i], mouse_.held[i], true);
}

void ScriptedInput::ReleaseMouse(MouseButton button) {
  const int i = ButtonIndex(button);
  QueueEdge(mouseEdges_[i], mouse_.held[i], false);
}

void ScriptedInput::Scroll(Vec2 amount) {
  // Amounts add up until the next sample, so two scrolls of 1 are reported as 2.
  mouse_.scroll += amount;
}

void ScriptedInput::SetMousePresent(bool present) {
  mouse_.present = present;
  mousePresentSet_ = true;
}

void ScriptedInput::PressKey(std::string_view name) {
  CheckKey(name);
  // This may leave an empty queue behind when the press is redundant; SampleKeys removes it.
  auto& queue = keyEdges_[std::string(name)];
  QueueEdge(queue, keysHeld_.contains(name), true);
}

void ScriptedInput::ReleaseKey(std::string_view name) {
  CheckKey(name);
  auto& queue = keyEdges_[std::string(name)];
  QueueEdge(queue, keysHeld_.contains(name), false);
}

void ScriptedInput::TapKey(std::string_view name) {
  PressKey(name);
  ReleaseKey(name);
}

void ScriptedInput::SetAxis(std::string_view name, float value) {
  if (name.empty()) throw std::invalid_argument("an axis needs a name");
  axes_[std::string(name)] = value;
}

void ScriptedInput::ClearAxis(std::string_view name) {
  if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
}

void ScriptedInput::SetScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    throw std::invalid_argument(
        fmt::format("screen size {}x{}: both sides must be at least one pixel", width, height));
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

void ScriptedInput::SetPlatform(DeviceFlags platform) {
  platform_ = platform;
  // An explicit SetMousePresent wins whether it comes before or after this call.
  if (!mousePresentSet_) mouse_.present = !platform.isPhone;
}

void ScriptedInput::SampleTouches(InputFrame& frame) {
  // The map is ordered, so touches are reported by ascending finger id.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& finger = it->second;
    Touch touch{it->first, TouchPhase::Began, finger.position, {0, 0}};
    bool gone = false;
    // A finger's first sample is always Began with no movement, even if it was moved or ended
    // beforehand. An end fed that early stays in place and is reported by the next sample.
    if (finger.sampled) {
      // An ending finger still gets its delta: last seen at x 100 and ended at x 130, it reports
      // Ended with 30.
      touch.deltaPosition = finger.position - finger.sampledPosition;
      if (finger.ending) {
        touch.phase = *finger.ending;
        gone = true;
      } else {
        touch.phase =
            touch.deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
      }
    }
    finger.sampled = true;
    finger.sampledPosition = finger.position;
    frame.touches.push_back(touch);
    // Erasing returns the following element, which keeps the walk valid while fingers are removed.
    it = gone ? fingers_.erase(it) : std::next(it);
  }
}

void ScriptedInput::SampleMouse(InputFrame& frame) {
  // mouse_ persists between samples, so the previous frame's edges must be cleared before new ones
  // are applied.
  mouse_.down = {};
  mouse_.up = {};
  for (int i = 0; i < kMouseButtonCount; ++i) {
    ApplyEdge(mouseEdges_[i], mouse_.held[i], mouse_.down[i], mouse_.up[i]);
  }
  // Only the net movement counts: going from 100 to 130 and back to 110 before a sample gives 10.
  mouse_.delta = mouse_.position - sampledMouse_;
  sampledMouse_ = mouse_.position;
  frame.mouse = mouse_;
  // Reset after the copy, so the amount reaches this frame and not the next.
  mouse_.scroll = {0, 0};
}

void ScriptedInput::SampleKeys(InputFrame& frame) {
  for (auto& [name, queue] : keyEdges_) {
    bool held = keysHeld_.contains(name);
    bool down = false;
    bool up = false;
    ApplyEdge(queue, held, down, up);
    if (held) {
      keysHeld_.insert(name);
    } else {
      keysHeld_.erase(name);
    }
    if (down) frame.keysDown.insert(name);
    if (up) frame.keysUp.insert(name);
  }
  // Drained queues are dropped after the loop, since erasing inside it would invalidate the
  // iteration. Held keys live on in keysHeld_.
  std::erase_if(keyEdges_, [](const auto& entry) { return entry.second.empty(); });
  frame.keysHeld = keysHeld_;
}

InputFrame ScriptedInput::Sample() {
  InputFrame frame;
  SampleTouches(frame);
  SampleMouse(frame);
  SampleKeys(frame);
  // Axes are copied and kept, unlike scroll, so a value repeats in later frames until changed or
  // cleared.
  frame.axes = axes_;
  frame.screenWidth = screenWidth_;
  frame.screenHeight = screenHeight_;
  frame.platform = platform_;
  return frame;
}

}  // namespace engine
