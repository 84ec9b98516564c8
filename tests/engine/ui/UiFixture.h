#pragma once
// A client with an 800x600 screen, one overlay canvas and scripted input.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine::tests {

inline constexpr float kDt = 1.0f / 60;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    RegisterUiTypes();
    script.SetScreenSize(800, 600);
    Screen::Of(ctx).SetSize(800, 600);
    canvasObject = ctx.world().CreateObject("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvas = canvasObject->AddComponent<Canvas>();
  }

  // A rectangle with point anchors at the parent's centre unless told otherwise.
  RectTransform* Rect(const std::string& name, Object* parent, Vec2 position, Vec2 size) {
    Object* o = ctx.world().CreateObject(name, parent ? parent : canvasObject);
    auto* rect = o->AddComponent<RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
  }
  // The same with an image, the usual raycast target.
  Image* Panel(const std::string& name, Object* parent, Vec2 position, Vec2 size) {
    return Rect(name, parent, position, size)->object().AddComponent<Image>();
  }
  // Screen point of a canvas-space position (the canvas centre is the screen centre).
  static Vec2 At(Vec2 canvasPosition) { return canvasPosition + Vec2(400, 300); }

  Context ctx;
  ContextScope scope{ctx};
  ScriptedInput& script = Input::Of(ctx).UseScripted();
  EventSystem& events = EventSystem::Of(ctx);
  Object* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace engine::tests
