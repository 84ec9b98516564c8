#pragma once
// What one frame of input looks like: touches, the mouse, keys, axes, the screen size and the
// platform flags. Screen positions are pixels from the bottom left of the screen.
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};  // movement since the previous frame
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };
inline constexpr int kMouseButtonCount = 3;

struct MouseState {
  bool present = true;  // a phone has no mouse: nothing below is then fed
  // A desktop emulating a touch screen: every pressed button is also reported as a finger, so
  // the interface takes the fingers and leaves the buttons to the code that reads the mouse.
  bool buttonsAreTouches = false;
  Vec2 position{0, 0};
  Vec2 delta{0, 0};   // movement since the previous frame, in pixels
  Vec2 scroll{0, 0};  // wheel movement this frame
  std::array<bool, kMouseButtonCount> held{};
  std::array<bool, kMouseButtonCount> down{};  // went down this frame
  std::array<bool, kMouseButtonCount> up{};    // went up this frame
};

struct DeviceFlags {
  bool isPhone = false;  // a phone build: touch-first layouts and behaviour
  bool isTouchScreen = false;
};

struct InputFrame {
  std::vector<Touch> touches;
  MouseState mouse;
  std::set<std::string, std::less<>> keysHeld;
  std::set<std::string, std::less<>> keysDown;     // went down this frame
  std::set<std::string, std::less<>> keysUp;       // went up this frame
  std::map<std::string, float, std::less<>> axes;  // axes the source sets itself
  int screenWidth = 1920;
  int screenHeight = 1080;
  DeviceFlags platform;
};

// Key names are lower case: "a".."z", "0".."9", "space", "return", "enter" (keypad), "escape",
// "tab", "backspace", "left shift", "right shift", "left ctrl", "right ctrl", "left alt",
// "right alt", "up", "down", "left", "right", "delete", "f1".."f12".
bool IsKnownKey(std::string_view name);

}  // namespace engine
