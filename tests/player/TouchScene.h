#pragma once
// A map scene with the virtual joystick on an 800x600 overlay canvas, driven by scripted touches
// through the event system. The stick's pieces sit inside a layout group, as a designer nests
// them; the touch area covers the whole screen and is centred on it, so its local points are
// canvas positions from the screen centre, and controls placed on the canvas afterwards lie in
// front of it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/GameTypes.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "frame/pausa.h"
#include "player/myJoystick.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {

using engine::Vec2;

inline constexpr float kDt = 1.0f / 60;
inline constexpr Vec2 kScreenCentre{400, 300};
inline constexpr float kBaseWidth = 190;  // a travel radius of 100
// A control in front of the touch area, with nothing listening.
inline constexpr Vec2 kOtherControl{350, 250};

// The scripted input, with fingers that can vanish: a vanished finger drops out of every later
// frame without an end, as a device that loses a touch reports it.
class VanishingInput : public engine::InputSource {
 public:
  engine::ScriptedInput script;

  void Vanish(int fingerId) { vanished_.insert(fingerId); }
  engine::InputFrame Sample() override {
    engine::InputFrame frame = script.Sample();
    std::erase_if(frame.touches,
                  [this](const engine::Touch& t) { return vanished_.contains(t.fingerId); });
    return frame;
  }

 private:
  std::set<int> vanished_;
};

inline VanishingInput& InstallVanishingInput(engine::Context& ctx) {
  auto source = std::make_unique<VanishingInput>();
  VanishingInput& input = *source;
  engine::Input::Of(ctx).SetSource(std::move(source));
  return input;
}

struct StickOptions {
  bool phone = false;
  float baseWidth = kBaseWidth;
  float velocidadAparecer = 1;
  float tiempoVolver = 0.1f;
};

class TouchFixture : public ::testing::Test {
 protected:
  TouchFixture() : scope_(ctx) {
    engine::RegisterUiTypes();
    RegisterGameTypes();
  }

  void Build(StickOptions options = {}, SceneOptions sceneOptions = {}) {
    script.SetScreenSize(800, 600);
    script.SetPlatform({.isPhone = options.phone, .isTouchScreen = options.phone});
    engine::Screen::Of(ctx).SetSize(800, 600);
    scene = std::make_unique<MapScene>(ctx, std::move(sceneOptions));
    engine::World::Construction construction(ctx.world());
    pause = ctx.world().CreateObject("Pause")->AddComponent<pausa>();
    scene->game->ps = pause;
    canvas = ctx.world().CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    stickObject = &Rect("Stick", canvas, {0, 0}, {800, 600})->object();
    engine::Object* layout = &Rect("Layout", stickObject, {-50, 20}, {300, 300})->object();
    base = Piece("Base", layout, {10, -20}, {options.baseWidth, options.baseWidth});
    knob = Piece("Knob", &base->object(), {0, 0}, {60, 60});
    area = Rect("Area", layout, {50, -20}, {800, 600});
    area->object().AddComponent<engine::Image>()->color = {1, 1, 1, 0};  // the invisible target
    stick = stickObject->AddComponent<myJoystick>();
    stick->joyStick = {&base->object(), &knob->object(), &area->object()};
    stick->velocidadAparecer = options.velocidadAparecer;
    stick->tiempoVolver = options.tiempoVolver;
    auto* events = area->object().AddComponent<engine::PointerEvents>();
    Bind(events->onPointerDown, "OnPointerDown");
    Bind(events->onDrag, "OnPointerDrag");
    Bind(events->onPointerUp, "OnPointerUp");
    scene->game->joystick = stick;
    Rect("Other", canvas, kOtherControl, {50, 50})->object().AddComponent<engine::Image>();
  }
  // The canvas, for controls in front of the touch area.
  engine::Object* canvas = nullptr;

  engine::RectTransform* Rect(const std::string& name, engine::Object* parent, Vec2 position,
                              Vec2 size) {
    engine::Object* o = ctx.world().CreateObject(name, parent);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
  }
  // A visible piece that lets presses through to the touch area.
  engine::Image* Piece(const std::string& name, engine::Object* parent, Vec2 position, Vec2 size) {
    auto* image = Rect(name, parent, position, size)->object().AddComponent<engine::Image>();
    image->raycastTarget = false;
    image->color = {0.2f, 0.4f, 0.6f, 1};
    return image;
  }
  void Bind(engine::PointerEvents::PointerEvent& event, const std::string& method) {
    event.persistentCalls.push_back({stickObject, "myJoystick", method, true, {}});
  }

  // Builds the stick and steps past its delayed load.
  void Load(StickOptions options = {}, SceneOptions sceneOptions = {}) {
    Build(options, std::move(sceneOptions));
    Frames(2);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) ctx.Step(kDt);
  }
  static Vec2 Screen(Vec2 local) { return local + kScreenCentre; }
  // A finger down at `from`, then moved to `to`, one frame each.
  void Drag(int finger, Vec2 from, Vec2 to) {
    script.TouchBegin(finger, Screen(from));
    Frames(1);
    script.TouchMove(finger, Screen(to));
    Frames(1);
  }
  Vec2 KnobPosition() const { return knob->rectTransform()->anchoredPosition(); }

  engine::Context ctx;
  engine::ContextScope scope_;
  VanishingInput& input = InstallVanishingInput(ctx);
  engine::ScriptedInput& script = input.script;
  engine::EventSystem& eventSystem = engine::EventSystem::Of(ctx);
  std::unique_ptr<MapScene> scene;
  pausa* pause = nullptr;
  engine::Object* stickObject = nullptr;
  myJoystick* stick = nullptr;
  engine::Image* base = nullptr;
  engine::Image* knob = nullptr;
  engine::RectTransform* area = nullptr;
};

}  // namespace cumbre::test
