#pragma once
// The input of a client played in a desktop window: a desktop emulating a touch screen. The
// left mouse button is finger 0 (press, drag, release) and the right button finger 1, so a
// stick held with one and a drag with the other work as two fingers would; the buttons are
// also the mouse's, for the code that reads the mouse. A real touch screen's fingers come as
// fingers 2 and up. Keys keep their names (IsKnownKey); typed text goes to the focused input
// field; a press on an entry of an open dropdown list chooses it.
//
// It sits beside ScriptedInput and feeds one: bots and tests script that same input while the
// window runs, and the frames come out of it. Window points are pixels from the top left; the
// game's are from the bottom left.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/input/InputSource.h"
#include "engine/input/ScriptedInput.h"

namespace engine {

class Context;

class WindowInput : public InputSource {
 public:
  // Fingers 0 and 1 are the mouse buttons; a touch screen's fingers start here.
  static constexpr int kFirstTouchFinger = 2;

  WindowInput(Context& context, int width, int height);

  ScriptedInput& script() { return script_; }
  // While a bot plays through the script it owns the fingers: the window's mouse and touches
  // are then left out (keys and typing still come through).
  void LeavePointersToScript(bool leave) { pointersLeft_ = leave; }

  void MouseMotion(Vec2 windowPoint);
  void MouseButton(engine::MouseButton button, bool down, Vec2 windowPoint);
  void Scroll(Vec2 amount) { script_.Scroll(amount); }
  // Names outside IsKnownKey are ignored; a held key repeating is one press.
  void Key(std::string_view name, bool down);
  void TypeText(std::string_view utf8);
  // A touch screen's finger, by the device's id, at a window point.
  void Finger(int64_t deviceFinger, TouchPhase phase, Vec2 windowPoint);
  // Sizes below one pixel are ignored.
  void Resize(int width, int height);
  // Lets go of every button, finger and key (the window lost the focus).
  void ReleaseAll();

  int width() const { return width_; }
  int height() const { return height_; }

  InputFrame Sample() override;

 private:
  Vec2 GamePoint(Vec2 windowPoint) const;
  bool ChooseInOpenDropdown(Vec2 point);
  int FingerFor(int64_t deviceFinger);

  Context& context_;
  ScriptedInput script_;
  int width_;
  int height_;
  std::map<int64_t, int> touchFingers_;  // device finger -> our finger id
  int nextTouchFinger_ = kFirstTouchFinger;
  std::set<std::string, std::less<>> keysHeld_;
  bool pointersLeft_ = false;
};

}  // namespace engine
