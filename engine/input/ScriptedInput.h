#pragma once
// An input source fed by hand, between frames, by tests and bots. Each call describes what the
// fingers, the mouse and the keys do before the next frame; the next sample turns that into
// phases and edges. A press and a release fed before the same frame are reported on two frames
// (down on the first, up on the second), as a device would report a very short tap.
//
//   auto& script = Input::Of(ctx).UseScripted();
//   script.TouchBegin(0, {100, 200});
//   ctx.Step(dt);                        // touch 0 Began
//   script.TouchMove(0, {130, 200});
//   ctx.Step(dt);                        // touch 0 Moved, delta (30, 0)
//   script.TouchEnd(0);
//   ctx.Step(dt);                        // touch 0 Ended, then gone
//
// Feeding an impossible sequence (moving a finger that is not down, an unknown key name) throws
// std::invalid_argument naming what was wrong.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/InputSource.h"

namespace engine {

class ScriptedInput : public InputSource {
 public:
  // Touches. Finger ids are zero or more.
  void TouchBegin(int fingerId, Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchEnd(int fingerId);
  void TouchEnd(int fingerId, Vec2 position);
  void TouchCancel(int fingerId);
  bool IsTouching(int fingerId) const;

  // The mouse.
  void SetMousePosition(Vec2 position);
  void PressMouse(MouseButton button = MouseButton::Left);
  void ReleaseMouse(MouseButton button = MouseButton::Left);
  void Scroll(Vec2 amount);
  void SetMousePresent(bool present);

  // Keys by name (see IsKnownKey).
  void PressKey(std::string_view name);
  void ReleaseKey(std::string_view name);
  // Down this frame, released before the next.
  void TapKey(std::string_view name);

  // An axis the script drives itself; it holds until cleared.
  void SetAxis(std::string_view name, float value);
  void ClearAxis(std::string_view name);

  // Sizes below one pixel throw.
  void SetScreenSize(int width, int height);
  // Unless SetMousePresent says otherwise, a phone has no mouse.
  void SetPlatform(DeviceFlags platform);

  InputFrame Sample() override;

 private:
  struct Finger {
    Vec2 position{0, 0};
    Vec2 sampledPosition{0, 0};        // where the last sample saw it
    bool sampled = false;              // its Began has been reported
    std::optional<TouchPhase> ending;  // Ended or Canceled, waiting to be reported
  };
  struct Edge {
    bool down = false;
    bool up = false;
  };

  Finger& FingerDown(int fingerId, const char* action);
  void SampleTouches(InputFrame& frame);
  void SampleMouse(InputFrame& frame);
  void SampleKeys(InputFrame& frame);

  std::map<int, Finger> fingers_;
  MouseState mouse_;
  Vec2 sampledMouse_{0, 0};
  std::array<std::deque<bool>, kMouseButtonCount>
      mouseEdges_;  // queued presses (true) and releases
  std::map<std::string, std::deque<bool>, std::less<>> keyEdges_;
  std::set<std::string, std::less<>> keysHeld_;
  std::map<std::string, float, std::less<>> axes_;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  DeviceFlags platform_;
  bool mousePresentSet_ = false;
};

}  // namespace engine
