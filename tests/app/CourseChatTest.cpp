// The course's chat panels as players use them: two clients of a room on the in-process service
// open the room chat with its button, type and send; the public channel chat opens from the room
// chat's panel and talks through the text-chat service of the deployment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Text.h"
#include "frame/Notice.h"
#include "multiplayer/ControlChat.h"
#include "multiplayer/ManagerChat.h"
#include "server/InProcessService.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {
namespace {

using engine::Vec2;

// Canvas points of the course's chat controls (scenes/course.json), from the screen's centre.
constexpr Vec2 kOpenRoomChat{-365, 275};
constexpr Vec2 kRoomField{-240, 45};
constexpr Vec2 kRoomSend{-50, 45};
constexpr Vec2 kOpenPublicChat{-90, 260};
constexpr Vec2 kPublicField{160, 45};
constexpr Vec2 kPublicSend{350, 45};
constexpr Vec2 kClosePublicChat{370, 260};

struct ChatPlayer : OnlineClient {
  engine::ScriptedInput& script() const {
    return *dynamic_cast<engine::ScriptedInput*>(engine::Input::Of(*ctx).source());
  }
  template <class T>
  T* Find(const std::string& name) const {
    engine::ContextScope scope(*ctx);
    engine::Object* o = ctx->world().Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  ControlChat& roomChat() const {
    engine::ContextScope scope(*ctx);
    return *ctx->world().FindComponent<ControlChat>();
  }
  // The room chat's unread counter (shown or hidden).
  engine::Text& Unread() const { return *roomChat().countMsm; }
  // The texts of the room chat's lines.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    engine::ContextScope scope(*ctx);
    for (const auto& line : roomChat().mensajes) {
      if (line) out.push_back(line->object().GetComponent<engine::Text>()->text);
    }
    return out;
  }
};

// The text-chat service of the test's deployment. A base before the room, so it is gone only
// after the clients whose chats hold its transports.
struct ChatService {
  server::InProcessService chat_{37};
};

class CourseChatTest : private ChatService, public OnlineCourseRoom<ChatPlayer> {
 protected:
  CourseChatTest() : OnlineCourseRoom(31, "scenes/course.json") {}

  // A player on a phone of the headless run's screen, pressing it through the event system.
  ChatPlayer& Connect(const std::string& nickname) {
    ChatPlayer& c = Join(nickname, [this, nickname](ChatPlayer& c) {
      app::RegisterBotTypes();
      SaveLoad::nombre.get() = nickname;
      c.ctx->Install<ChatDeployment>(
          ChatDeployment{[this] { return chat_.CreateClient(); }, "cumbre-chat"});
    });
    engine::ContextScope scope(*c.ctx);
    c.script().SetScreenSize(app::kScreenWidth, app::kScreenHeight);
    engine::Screen::Of(*c.ctx).SetSize(app::kScreenWidth, app::kScreenHeight);
    engine::EventSystem::Of(*c.ctx);
    return c;
  }
  void Play(int ms) {
    for (int t = 0; t < ms; t += kFrameMs) {
      Frame();
      chat_.Advance(kFrameMs);
    }
  }
  void Tap(ChatPlayer& c, Vec2 canvas) {
    c.script().TouchBegin(5, canvas + Vec2{400, 300});
    Play(20);
    c.script().TouchEnd(5);
    Play(20);
  }
  void Say(ChatPlayer& c, Vec2 field, Vec2 send, const std::string& text) {
    Tap(c, field);
    engine::InputField* typed = FocusedField(c);
    ASSERT_NE(typed, nullptr);
    {
      engine::ContextScope scope(*c.ctx);
      typed->TypeText(text);
    }
    Tap(c, send);
  }
  static engine::InputField* FocusedField(ChatPlayer& c) {
    engine::ContextScope scope(*c.ctx);
    for (engine::InputField* f : c.ctx->world().FindComponents<engine::InputField>()) {
      if (f->isFocused()) return f;
    }
    return nullptr;
  }
};

TEST_F(CourseChatTest, PlayersTalkInTheRoomChatAndOnThePublicChannel) {
  ChatPlayer& a = Connect("Ana123");
  ChatPlayer& b = Connect("Bruno456");
  LoadCourse(a);
  Tap(a, kOpenRoomChat);
  ASSERT_NE(a.Find<engine::RectTransform>("ChatPanel"), nullptr);
  Say(a, kRoomField, kRoomSend, "<b>hola</b>");
  Play(300);
  const std::string line = NameTag("Ana123") + ": " + engine::EscapeMarkup("<b>hola</b>");
  EXPECT_EQ(a.Lines(), std::vector<std::string>{line});
  EXPECT_EQ(b.Lines(), std::vector<std::string>{line});
  EXPECT_FALSE(a.Unread().object().activeSelf());
  EXPECT_TRUE(b.Unread().object().activeSelf());
  EXPECT_EQ(b.Unread().text, "1");

  Tap(a, kOpenPublicChat);
  Play(300);
  ASSERT_NE(a.Find<ManagerChat>("PublicChat"), nullptr);
  ASSERT_TRUE(a.Find<ManagerChat>("PublicChat")->connected());
  Say(a, kPublicField, kPublicSend, "hola a todos");
  Play(300);
  // Ana closes the public window; her chat stays connected long past the service's timeout, and
  // Bruno, opening both later, finds her line in the channel's history.
  Tap(a, kClosePublicChat);
  EXPECT_EQ(a.Find<engine::RectTransform>("PublicWindow"), nullptr);
  Play(12000);
  EXPECT_TRUE(a.Find<ManagerChat>("PublicChat")->connected());
  Tap(b, kOpenRoomChat);
  EXPECT_FALSE(b.Unread().object().activeSelf());
  Tap(b, kOpenPublicChat);
  Play(300);
  Say(b, kPublicField, kPublicSend, "hola Ana");
  Play(300);
  const std::string lines =
      "\n <color=#00ffffff>Ana123</color>: hola a todos"
      "\n <color=#00ffffff>Bruno456</color>: hola Ana";
  EXPECT_EQ(a.Find<engine::Text>("Area"), nullptr);  // in the closed window
  EXPECT_EQ(a.Find<ManagerChat>("PublicChat")->areaMsm->text, lines);
  EXPECT_EQ(b.Find<engine::Text>("Area")->text, lines);
}

}  // namespace
}  // namespace cumbre::test
