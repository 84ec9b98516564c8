#pragma once
// A chat panel on an 800x600 overlay canvas of one client, pressed with scripted touches through
// the event system: a text field, a send button wired (as a scene wires it) to the chat's send,
// the room chat's line grid and unread counter, the channel chat's text area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "multiplayer/ControlChat.h"
#include "multiplayer/ManagerChat.h"

namespace cumbre::test {

struct ChatPanel {
  static constexpr engine::Vec2 kField{-50, -250};
  static constexpr engine::Vec2 kSend{350, -250};

  engine::Context* ctx = nullptr;
  engine::ScriptedInput* script = nullptr;
  engine::InputField* field = nullptr;
  engine::Text* count = nullptr;
  engine::Text* area = nullptr;
  engine::Transform* grid = nullptr;
  ControlChat* room = nullptr;
  ManagerChat* channel = nullptr;

  // Builds the panel in the current context; `type` is "ControlChat" or "ManagerChat".
  static ChatPanel Build(engine::Context& ctx, const std::string& type) {
    engine::ContextScope scope(ctx);
    auto* scripted = dynamic_cast<engine::ScriptedInput*>(engine::Input::Of(ctx).source());
    engine::ScriptedInput& script = scripted ? *scripted : engine::Input::Of(ctx).UseScripted();
    ChatPanel p;
    p.ctx = &ctx;
    p.script = &script;
    script.SetScreenSize(800, 600);
    engine::Screen::Of(ctx).SetSize(800, 600);
    engine::EventSystem::Of(ctx);
    engine::World& world = ctx.world();
    engine::World::Construction construction(world);
    engine::Object* canvas = world.CreateObject("ChatCanvas");
    canvas->AddComponent<engine::RectTransform>()->SetSizeDelta({800, 600});
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 10;
    engine::Object* chat = Rect(world, "Chat", canvas, {0, 0}, {800, 600});
    engine::Object* fieldObject = Rect(world, "Field", chat, kField, {600, 40});
    fieldObject->AddComponent<engine::Image>();
    p.field = fieldObject->AddComponent<engine::InputField>();
    engine::Object* send = Rect(world, "Send", chat, kSend, {80, 40});
    send->AddComponent<engine::Image>();
    auto* button = send->AddComponent<engine::Button>();
    button->onClick.persistentCalls.push_back({chat, type, "OnClickSend", false, {}});
    p.grid = &Rect(world, "Grid", chat, {0, 100}, {600, 300})->transform();
    p.count = Rect(world, "Count", chat, {350, 250}, {40, 40})->AddComponent<engine::Text>();
    p.count->raycastTarget = false;
    p.area = Rect(world, "Area", chat, {0, 100}, {600, 300})->AddComponent<engine::Text>();
    p.area->raycastTarget = false;
    if (type == "ControlChat") {
      engine::Object* line = Rect(world, "Line", nullptr, {0, 0}, {600, 30});
      line->AddComponent<engine::Text>();
      p.room = chat->AddComponent<ControlChat>();
      p.room->grid = p.grid;
      p.room->mensaje = line;
      p.room->inputFieldChat = p.field;
      p.room->countMsm = p.count;
    } else {
      p.channel = chat->AddComponent<ManagerChat>();
      p.channel->areaMsm = p.area;
      p.channel->inputFieldChat = p.field;
    }
    return p;
  }

  static engine::Object* Rect(engine::World& world, const std::string& name, engine::Object* parent,
                              engine::Vec2 at, engine::Vec2 size) {
    engine::Object* o = world.CreateObject(name, parent);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return o;
  }

  static engine::Vec2 Screen(engine::Vec2 local) { return local + engine::Vec2{400, 300}; }

  // A finger tap (down, then up a frame later); `step` runs the client's frames.
  template <class Step>
  void Tap(engine::Vec2 local, Step step) {
    script->TouchBegin(0, Screen(local));
    step();
    script->TouchEnd(0);
    step();
  }
  // Taps the field, types `text` on the keyboard and taps send.
  template <class Step>
  void Say(const std::string& text, Step step) {
    Tap(kField, step);
    {
      engine::ContextScope scope(*ctx);
      field->TypeText(text);
    }
    Tap(kSend, step);
  }

  // The texts of the room chat's shown lines, oldest first.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& shown : room->mensajes) {
      if (auto* text = shown ? shown->object().GetComponent<engine::Text>() : nullptr) {
        out.push_back(text->text);
      }
    }
    return out;
  }
};

}  // namespace cumbre::test
