/*
 * Pulls one InputFrame from the source into frame_ and answers the queries from that snapshot.
 * Sync does the pulling, keyed on the clock's frame count, and forwards a changed screen size to
 * Screen, which is where the width and height queries read it back. Queries with an unknown key,
 * button or axis name log once through warned_ and still return a neutral value, while a touch
 * index out of range throws.
 */
#include "engine/input/Input.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"

namespace engine {

Input& Input::Of(Context& context) {
  if (auto* input = context.Find<Input>()) return *input;
  return context.Install<Input>(context);
}

void Input::SetSource(std::unique_ptr<InputSource> source) {
  source_ = std::move(source);
}

// The reference is taken before the move because source_ owns the script afterwards. It dangles
// once SetSource or another UseScripted replaces the source.
ScriptedInput& Input::UseScripted() {
  auto script = std::make_unique<ScriptedInput>();
  ScriptedInput& ref = *script;
  source_ = std::move(script);
  return ref;
}

void Input::BeginFrame(float) {
  Sync();
}

void Input::Sync() {
  const uint64_t frame = context_.clock().frameCount();
  // A second sample in the same frame would consume the source's next presses and releases, so
  // repeated calls return here.
  if (frame == sampledFrame_) return;
  sampledFrame_ = frame;
  // Without a source the snapshot is a default InputFrame, and its default size is not pushed to
  // the Screen.
  frame_ = source_ ? source_->Sample() : InputFrame{};
  if (source_) UpdateScreen();
}

// Pushes the reported size only when it changes, so a size set on the Screen directly holds
// until the device reports a new one.
void Input::UpdateScreen() {
  if (frame_.screenWidth == reportedWidth_ && frame_.screenHeight == reportedHeight_) return;
  reportedWidth_ = frame_.screenWidth;
  reportedHeight_ = frame_.screenHeight;
  Screen::Of(context_).SetSize(frame_.screenWidth, frame_.screenHeight);
}

// The reference points into the current snapshot, so copy the touch to keep it past the next
// sample.
const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    throw std::out_of_range(
        fmt::format("touch {} asked for, {} touches this frame", index, touchCount()));
  }
  return frame_.touches[index];
}

bool Input::Has(const std::set<std::string, std::less<>>& keys, std::string_view name) const {
  // The insert runs only for unknown names and succeeds only the first time, which limits the log
  // to one line per name.
  if (!IsKnownKey(name) && warned_.insert(std::string(name)).second) {
    log::Error("unknown key name '{}' (key names are lower case, such as \"r\" or \"space\")",
               name);
  }
  return keys.contains(name);
}

bool Input::MouseFlag(const std::array<bool, kMouseButtonCount>& flags, int button) const {
  if (button < 0 || button >= kMouseButtonCount) {
    if (warned_.insert(fmt::format("mouse button {}", button)).second) {
      log::Error("unknown mouse button {} (0 left, 1 right, 2 middle)", button);
    }
    return false;
  }
  // An absent mouse reads as no button pressed, whatever the flags hold.
  return frame_.mouse.present && flags[button];
}

bool Input::GetMouseButton(int button) const {
  return MouseFlag(frame_.mouse.held, button);
}
bool Input::GetMouseButtonDown(int button) const {
  return MouseFlag(frame_.mouse.down, button);
}
bool Input::GetMouseButtonUp(int button) const {
  return MouseFlag(frame_.mouse.up, button);
}

bool Input::PrimaryPointerDown() const {
  if (frame_.mouse.down[static_cast<size_t>(MouseButton::Left)]) return true;
  return !frame_.touches.empty() && frame_.touches.front().phase == TouchPhase::Began;
}

float Input::KeyAxis(std::string_view negative, std::string_view negativeAlt,
                     std::string_view positive, std::string_view positiveAlt) const {
  const bool minus = GetKey(negative) || GetKey(negativeAlt);
  const bool plus = GetKey(positive) || GetKey(positiveAlt);
  // Opposite keys cancel: left and right together give 1 - 1 = 0, left alone gives 0 - 1 = -1.
  return static_cast<float>(plus) - static_cast<float>(minus);
}

float Input::GetAxis(std::string_view name) const {
  // Axes set by the source come first, so a script that sets "Horizontal" overrides the arrow keys
  // and WASD.
  if (auto it = frame_.axes.find(name); it != frame_.axes.end()) return it->second;
  const MouseState& mouse = frame_.mouse;
  // A move of 30 pixels reads as 30 * 0.1 = 3.
  if (name == "Mouse X") return mouse.present ? mouse.delta.x * kMouseAxisPerPixel : 0;
  if (name == "Mouse Y") return mouse.present ? mouse.delta.y * kMouseAxisPerPixel : 0;
  if (name == "Mouse ScrollWheel") return mouse.present ? mouse.scroll.y : 0;
  if (name == "Horizontal") return KeyAxis("left", "a", "right", "d");
  if (name == "Vertical") return KeyAxis("down", "s", "up", "w");
  if (warned_.insert(std::string(name)).second) log::Error("unknown input axis '{}'", name);
  return 0;
}

int Input::screenWidth() const {
  return Screen::Of(context_).width();
}
int Input::screenHeight() const {
  return Screen::Of(context_).height();
}

}  // namespace engine
