#pragma once
// The drag that turns a view: a finger that goes down inside an area of the screen, not on a
// tagged interface element, while no other drag runs, and moves out of a dead square around
// where it went down; each frame its movement, as a share of the screen width, is the turn it
// asks for. Without a touch screen the left mouse button and the mouse axes do the same. The
// camera and the turret's aim read their drags with it, each with its own fields.
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Input;
struct Touch;
}  // namespace engine

namespace cumbre {

class DragReader {
 public:
  static constexpr int kNoFinger = -2;

  // The drag's state, kept in the reading component's own fields.
  struct Fields {
    int& toqueId;
    bool& presionado;
    float& x;
    float& y;
    engine::Vec2& primerToque;
    engine::Vec2& segundoToque;
    float& smoothX;
    float& smoothY;
    float& turnVelocityX;
    float& turnVelocityY;
  };

  // `area`: where a drag may start; `deadSquare`: the dead square's half-side, in pixels.
  DragReader(Fields fields, const engine::Rect& area, float deadSquare)
      : f_(fields), area_(area), deadSquare_(deadSquare) {}

  // Reads this frame's touches (or mouse); with `lockPitch` the vertical turn stays 0.
  void Read(const engine::Input& input, bool lockPitch);
  // The smoothed turn follows the raw one over `smoothTime` seconds.
  void Smooth(float smoothTime, float dt);
  // No turn at all, raw or smoothed.
  void Clear();

 private:
  bool OverInterface(engine::Vec2 position) const;
  bool OutsideDeadSquare(engine::Vec2 position) const;
  void ReadTouches(const engine::Input& input, bool lockPitch);
  void ReadTouch(const engine::Touch& touch, float width, bool lockPitch);
  void ReadMouse(const engine::Input& input, bool lockPitch);
  void EndDrag();

  Fields f_;
  const engine::Rect& area_;
  float deadSquare_;
};

}  // namespace cumbre
