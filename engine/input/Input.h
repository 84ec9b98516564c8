#pragma once
// A client's input, as the game reads it. At the start of each frame the service samples its
// source once, so everything that runs in that frame sees the same touches, buttons and keys.
// Systems that consume input in their own BeginFrame (the UI event system) call Sync() first,
// which makes them independent of the order in which the services were installed.
//
// Nothing here reads a real device: a client without a source sees no input at all.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/System.h"
#include "engine/input/InputSource.h"

namespace engine {

class Context;
class ScriptedInput;

class Input : public System {
 public:
  // Mouse axes ("Mouse X", "Mouse Y") are the movement in pixels times this.
  static constexpr float kMouseAxisPerPixel = 0.1f;

  explicit Input(Context& context) : context_(context) {}
  // The client's input, installed on first use.
  static Input& Of(Context& context);

  void SetSource(std::unique_ptr<InputSource> source);
  // Replaces the source with a new script and returns it.
  ScriptedInput& UseScripted();
  InputSource* source() const { return source_.get(); }

  void BeginFrame(float dt) override;
  // Samples the source unless this frame already has its snapshot.
  void Sync();

  const InputFrame& frame() const { return frame_; }

  int touchCount() const { return static_cast<int>(frame_.touches.size()); }
  // Throws std::out_of_range naming the index and the count.
  const Touch& GetTouch(int index) const;

  bool GetKey(std::string_view name) const { return Has(frame_.keysHeld, name); }
  bool GetKeyDown(std::string_view name) const { return Has(frame_.keysDown, name); }
  bool GetKeyUp(std::string_view name) const { return Has(frame_.keysUp, name); }

  // Buttons: 0 left, 1 right, 2 middle.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  // The primary pointer went down this frame: the left mouse button, or the first finger on the
  // screen (a second finger joining a held one is not a new press).
  bool PrimaryPointerDown() const;
  Vec2 mousePosition() const { return frame_.mouse.position; }
  Vec2 mouseScrollDelta() const { return frame_.mouse.scroll; }
  bool mousePresent() const { return frame_.mouse.present; }

  // "Mouse X", "Mouse Y" (movement this frame), "Mouse ScrollWheel", "Horizontal" and
  // "Vertical" (arrow keys or WASD, -1..1), or an axis the source sets itself. An unknown name
  // reads 0 and is logged once.
  float GetAxis(std::string_view name) const;

  // The client's Screen, which follows the size the source reports.
  int screenWidth() const;
  int screenHeight() const;
  bool isPhone() const { return frame_.platform.isPhone; }
  bool isTouchScreen() const { return frame_.platform.isTouchScreen; }

 private:
  bool Has(const std::set<std::string, std::less<>>& keys, std::string_view name) const;
  bool MouseFlag(const std::array<bool, kMouseButtonCount>& flags, int button) const;
  float KeyAxis(std::string_view negative, std::string_view negativeAlt, std::string_view positive,
                std::string_view positiveAlt) const;
  void UpdateScreen();

  Context& context_;
  std::unique_ptr<InputSource> source_;
  InputFrame frame_;
  uint64_t sampledFrame_ = 0;
  int reportedWidth_ = 0;  // the size last pushed to the Screen
  int reportedHeight_ = 0;
  mutable std::unordered_set<std::string> warned_;  // names already logged as unknown
};

}  // namespace engine
