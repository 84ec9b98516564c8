// The two text chats as players use them, pressed through the event system: the room chat between
// the clients of a room on the in-process service, the channel chat between clients of the
// service's text chat (history for a late joiner, a flood, peers' markup and line breaks).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/ChatClient.h"
#include "engine/net/NetworkView.h"
#include "engine/ui/Markup.h"
#include "frame/Notice.h"
#include "frame/SaveLoad.h"
#include "multiplayer/FixPos.h"
#include "server/InProcessService.h"
#include "tests/frame/MapScene.h"
#include "tests/multiplayer/ChatPanel.h"
#include "tests/multiplayer/OnlineCourse.h"

namespace cumbre::test {
namespace {

using engine::Vec2;

// ---- the room chat ----

class RoomChatTest : public OnlineCourse {
 protected:
  // Puts two clients in one room, each with a chat panel in its own context. The closing frame
  // lets the new panels run once before a test touches them.
  void SetUp() override {
    a_ = &Connect("Ana123");
    b_ = &Connect("Bruno456");
    LoadCourse(*a_);
    ana = ChatPanel::Build(*a_->ctx, "ControlChat");
    bruno = ChatPanel::Build(*b_->ctx, "ControlChat");
    Frame();
  }
  // The frame runner that Tap and Say call after the finger goes down and again after it lifts, so
  // that the event system sees both states.
  auto Step() {
    return [this] { Frame(); };
  }
  // Raises the chat event inside one client, past the field and the network. The scope decides
  // which client's ManageEvent is reached.
  void Emit(CourseClient& c, const std::string& line) {
    engine::ContextScope scope(*c.ctx);
    ManageEvent::Emit(&ManageEvent::chatTexto, "chatTexto", line);
  }

  CourseClient* a_ = nullptr;
  CourseClient* b_ = nullptr;
  ChatPanel ana;
  ChatPanel bruno;
};

TEST_F(RoomChatTest, ALineReachesEveryClientTheSendersToAndShowsAsTyped) {
  const std::string typed = "<color=red>hola</color> & <b>";
  ana.Say(typed, Step());
  Run(300);
  // The sender's name tag is real markup, while the typed text is escaped, so that its tags show
  // as characters instead of colouring the line.
  const std::string line = NameTag("Ana123") + ": " + engine::EscapeMarkup(typed);
  for (ChatPanel* panel : {&ana, &bruno}) {
    EXPECT_EQ(panel->Lines(), std::vector<std::string>{line});
    engine::ContextScope scope(*panel->ctx);
    const auto* shown = panel->room->mensajes.front()->object().GetComponent<engine::Text>();
    // The visible text drops the tag's markup and undoes the escapes. It also shows the name
    // without its digits: "Ana123" reads "Ana".
    EXPECT_EQ(shown->visibleText(), "Ana: " + typed);
  }
  EXPECT_TRUE(ana.field->text().empty());
}

TEST_F(RoomChatTest, TheUnreadCounterCountsWhileClosedAndOpeningClearsIt) {
  bruno.Say("uno", Step());
  bruno.Say("dos", Step());
  Run(300);
  EXPECT_EQ(ana.room->unread(), 2);
  EXPECT_TRUE(ana.count->object().activeSelf());
  EXPECT_EQ(ana.count->text, "2");
  {
    engine::ContextScope scope(*a_->ctx);
    ana.room->OpenChat(true);
  }
  EXPECT_EQ(ana.room->unread(), 0);
  EXPECT_FALSE(ana.count->object().activeSelf());
  // With the chat open a line still joins the grid, making three in all, but the counter stays at
  // zero and hidden.
  bruno.Say("tres", Step());
  Run(300);
  EXPECT_EQ(ana.room->unread(), 0);
  EXPECT_FALSE(ana.count->object().activeSelf());
  EXPECT_EQ(ana.Lines().size(), 3u);
}

// The grid peaks at MaxMsm + 1 lines (9 with the default 8), the oldest going first; a scene's
// MaxMsm below 0 shows the newest line alone.
TEST_F(RoomChatTest, TheGridKeepsTheNewestLinesInOrder) {
  struct Case {
    int maxMsm;
    int shown;
  };
  for (const Case& c : {Case{8, 9}, Case{0, 1}, Case{-3, 1}}) {
    SCOPED_TRACE(c.maxMsm);
    // A fresh panel for each case, since lines left by the previous case would upset the expected
    // list. The older panels stay in the world but are not read.
    ChatPanel panel = ChatPanel::Build(*a_->ctx, "ControlChat");
    panel.room->MaxMsm = c.maxMsm;
    // Twelve lines exceed the largest expected grid of 9, so each case has to drop some. With
    // MaxMsm 8 the first kept is 12 - 9 = 3, giving l3 to l11.
    for (int i = 0; i < 12; ++i) Emit(*a_, "l" + std::to_string(i));
    Frame();
    std::vector<std::string> expected;
    for (int i = 12 - c.shown; i < 12; ++i) expected.push_back("l" + std::to_string(i));
    EXPECT_EQ(panel.Lines(), expected);
    engine::ContextScope scope(*a_->ctx);
    // Counts the grid's objects as well as the list, so a line dropped from the list but left on
    // the canvas would be noticed.
    EXPECT_EQ(panel.grid->object().children().size(), static_cast<size_t>(c.shown));
  }
}

TEST_F(RoomChatTest, NothingEmptyIsSentAndEnterSendsOnlyWithReturnHeld) {
  ana.Tap(ChatPanel::kSend, Step());
  Run(300);
  EXPECT_TRUE(bruno.Lines().empty());
  {
    engine::ContextScope scope(*a_->ctx);
    ana.field->SetText("uno");
    // Without the key held the call must neither send nor clear: the text is still in the field
    // afterwards.
    ana.room->OnEnterSend();
  }
  Run(300);
  EXPECT_TRUE(bruno.Lines().empty());
  EXPECT_EQ(ana.field->text(), "uno");
  ana.script->PressKey("enter");
  // The scripted key needs a frame to become the current input before OnEnterSend asks for it.
  Frame();
  {
    engine::ContextScope scope(*a_->ctx);
    ana.room->OnEnterSend();
  }
  ana.script->ReleaseKey("enter");
  Run(300);
  EXPECT_EQ(bruno.Lines().size(), 1u);
  EXPECT_TRUE(ana.field->text().empty());
}

// Our field takes no more than the limit; a line over it can only come from another client, and
// is dropped. Characters count, not bytes; a line break from a peer never starts a line.
TEST_F(RoomChatTest, LinesAreBoundedAndStayOnOneLine) {
  ana.Say(std::string(250, 'x'), Step());
  Run(300);
  ASSERT_EQ(bruno.Lines().size(), 1u);
  // Finding a run of the limit's length and, next, no run one longer pins the received text to
  // exactly the limit, although 250 were typed.
  EXPECT_NE(bruno.Lines()[0].find(": " + std::string(kMaxChatCharacters, 'x')), std::string::npos);
  EXPECT_EQ(bruno.Lines()[0].find(std::string(kMaxChatCharacters + 1, 'x')), std::string::npos);

  std::string accented;
  // Each of these characters takes two bytes in UTF-8, so the text is at the limit in characters
  // but twice over it in bytes. A check by bytes would drop it.
  for (int i = 0; i < kMaxChatCharacters; ++i) accented += "\xC3\xA9";
  struct Case {
    std::string text;
    bool shown;
  };
  const std::vector<Case> cases = {
      {std::string(kMaxChatCharacters + 1, 'y'), false},
      {accented, true},
      {"hola\nBruno: soy yo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::log::Capture log;
    // Lines pile up over the cases, so each is judged by the growth. The total reaches 3, below
    // the grid's 9, so no old line leaves and hides an arrival.
    const size_t before = bruno.Lines().size();
    {
      // Sent from Ana's network view directly, because her field would cut the long text. This
      // puts the receiving side's own check to the test.
      engine::ContextScope scope(*a_->ctx);
      a_->own()->GetComponent<engine::net::NetworkView>()->SendRpc(
          "ChatRpc", engine::net::RpcTarget::Others, engine::ValueList{c.text});
    }
    Run(300);
    EXPECT_EQ(bruno.Lines().size(), before + (c.shown ? 1 : 0));
    // Bruno is the one receiver, so an oversized line must be reported exactly once and an
    // accepted one not at all.
    EXPECT_EQ(log.Count("with a line over 200 characters; dropped"), c.shown ? 0u : 1u);
    if (c.shown) {
      EXPECT_EQ(bruno.Lines().back().find('\n'), std::string::npos);
    }
  }
}

// ---- the channel chat ----

struct ChannelClient {
  // The panel holds plain pointers into this context's world, so the two are kept together.
  std::unique_ptr<engine::Context> ctx;
  ChatPanel panel;

  const std::string& area() const { return panel.area->text; }
};

// What a client outside the game (another program on the service) sees and sends.
struct Outsider : engine::net::ChatListener {
  void OnConnected() override { connected = true; }
  bool connected = false;
};

class ChannelChatTest : public ::testing::Test {
 protected:
  static constexpr const char* kApp = "cumbre-chat";

  // Adds a game client and runs the service long enough for it to connect and receive the
  // channel's history. With `deployed` false it gets no chat service. The name and the deployment
  // must be set before the panel is built, because the chat takes them up when it starts. The
  // returned reference stays valid as more clients join, since the vector holds pointers.
  ChannelClient& Add(const std::string& name, bool deployed = true) {
    auto client = std::make_unique<ChannelClient>();
    client->ctx = std::make_unique<engine::Context>(name, clients_.size() + 1);
    engine::Context& ctx = *client->ctx;
    engine::ContextScope scope(ctx);
    RegisterTypes();
    engine::Input::Of(ctx).UseScripted().SetPlatform({.isPhone = true, .isTouchScreen = true});
    SaveLoad::nombre.get() = name;
    if (deployed) {
      ctx.Install<ChatDeployment>(ChatDeployment{[this] { return service_.CreateClient(); }, kApp});
    }
    client->panel = ChatPanel::Build(ctx, "ManagerChat");
    clients_.push_back(std::move(client));
    Run(200);
    return *clients_.back();
  }
  engine::net::ChatClient& AddOutsider(const std::string& userId) {
    outsider_ = std::make_unique<engine::net::ChatClient>(service_.CreateClient(), outsiderInbox_);
    outsider_->Connect({.region = "us", .appId = kApp, .appVersion = "1", .userId = userId});
    // The connection has to be up before the subscription is asked for, hence a run between the
    // two calls and another after it.
    Run(100);
    outsider_->Subscribe("Ombrelquisto", 0);
    Run(100);
    return *outsider_;
  }
  void Frame() {
    // A step of 0.01 s equals the service's 10 ms, so clients and service share one clock. The
    // outsider has no context to step it and must be serviced by hand.
    for (auto& c : clients_) c->ctx->Step(0.01f);
    if (outsider_) outsider_->Service();
    service_.Advance(10);
  }
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) Frame();
  }
  auto Step() {
    return [this] { Frame(); };
  }
  // The chat writes the line break in front of a line, the first included, so an area with one
  // line contains one break.
  static std::string Line(const std::string& sender, const std::string& text) {
    return "\n <color=#00ffffff>" + sender + "</color>: " + text;
  }
  // `to` is not included: from 2 to 12 gives m2 to m11, ten lines.
  static std::string Lines(const std::string& sender, int from, int to) {
    std::string out;
    for (int i = from; i < to; ++i) out += Line(sender, "m" + std::to_string(i));
    return out;
  }

  // Declared first and so destroyed last, after the clients that use it. For the same reason the
  // outsider's inbox stands before the chat client that refers to it.
  server::InProcessService service_{11};
  std::vector<std::unique_ptr<ChannelClient>> clients_;
  Outsider outsiderInbox_;
  std::unique_ptr<engine::net::ChatClient> outsider_;
};

TEST_F(ChannelChatTest, LinesReachEveryoneWithTheirSenderAndALateJoinerGetsTheLastTen) {
  engine::log::Capture log;
  ChannelClient& ana = Add("ana");
  ChannelClient& bo = Add("bo");
  EXPECT_EQ(log.Count("'Chat': conectado"), 2u);
  // Two lines more than the history a late joiner gets, so that the cut is visible: cy must see m2
  // to m11 and not m0 or m1.
  for (int i = 0; i < 12; ++i) ana.panel.Say("m" + std::to_string(i), Step());
  Run(200);
  EXPECT_EQ(ana.area(), Lines("ana", 0, 12));
  EXPECT_EQ(bo.area(), Lines("ana", 0, 12));
  EXPECT_TRUE(ana.panel.field->text().empty());

  ChannelClient& cy = Add("cy");
  EXPECT_EQ(cy.area(), Lines("ana", 2, 12));
}

TEST_F(ChannelChatTest, NamesAndTextsFromTheChannelShowAsTypedOnOneLine) {
  ChannelClient& ana = Add("ana");
  engine::net::ChatClient& outsider = AddOutsider("<color=red>Admin");
  // The text imitates a second line from ana, with a break and a copy of the name markup. It must
  // arrive as one line from the outsider: the break becomes a space and the tags are escaped.
  outsider.Publish("Ombrelquisto", "<b>hola</b>\n <color=#00ffffff>ana</color>: adios");
  Run(200);
  EXPECT_EQ(ana.area(), Line("&lt;color=red&gt;Admin",
                             "&lt;b&gt;hola&lt;/b&gt;  &lt;color=#00ffffff&gt;ana&lt;/color&gt;: "
                             "adios"));
  EXPECT_EQ(std::count(ana.area().begin(), ana.area().end(), '\n'), 1);
  // Lines of another channel are not this chat's.
  const std::string before = ana.area();
  engine::ContextScope scope(*ana.ctx);
  // Handed straight to the listener method, since the client receives nothing from this channel by
  // itself.
  ana.panel.channel->OnMessages("otro", {"x"}, {"y"});
  EXPECT_EQ(ana.area(), before);
}

TEST_F(ChannelChatTest, AFloodLeavesTheNewestLinesOnly) {
  ChannelClient& ana = Add("ana");
  engine::net::ChatClient& outsider = AddOutsider("flood");
  constexpr int kFlood = 1000;
  for (int i = 0; i < kFlood; ++i) {
    outsider.Publish("Ombrelquisto", "m" + std::to_string(i));
    // Runs the clients after every hundred lines, so the flood arrives in ten waves and the area
    // is trimmed repeatedly, not just once at the end.
    if (i % 100 == 99) Run(50);
  }
  Run(200);
  // The last line is m999, and exactly kMaxLines lines lead up to it, still in order.
  EXPECT_EQ(ana.area(), Lines("flood", kFlood - ManagerChat::kMaxLines, kFlood));
}

// An empty field publishes nothing; a line the chat cannot send stays in the field.
TEST_F(ChannelChatTest, NothingEmptyIsPublishedAndNothingTypedIsLostOffline) {
  ChannelClient& ana = Add("ana");
  ChannelClient& bo = Add("bo");
  ana.panel.Tap(ChatPanel::kSend, Step());
  Run(200);
  EXPECT_EQ(bo.area(), "");

  // Capturing starts before the client is added, because the offline message is logged while Add
  // builds and runs it.
  engine::log::Capture log;
  ChannelClient& offline = Add("cy", false);
  EXPECT_EQ(log.Count("'Chat': this client has no chat service; the channel chat stays offline"),
            1u);
  offline.panel.Say("hola", Step());
  // Sending fails without a service, so the field must keep the text; a sent line would have
  // cleared it.
  EXPECT_EQ(offline.panel.field->text(), "hola");
  Run(200);
  EXPECT_EQ(bo.area(), "");
}

// ---- keeping a window on the screen ----

// A 200 x 100 window shown at a point of an 800 x 600 screen: the half-extents are its size times
// the canvas's scale, and a window larger than the screen is centred.
TEST(FixPosTest, AWindowShownPastAnEdgeComesBackWithItsEdgeOnIt) {
  struct Case {
    const char* name;
    float scale;
    Vec2 size;
    Vec2 shownAt;
    Vec2 expected;
  };
  // At scale 1 the half-extents are 100 and 50, so the centre may lie from 100 to 700 across and
  // 50 to 550 up. At scale 2 they are 200 and 100, which brings (900, 700) to (600, 500). A width
  // of 1000 cannot fit in 800, so x becomes 400 while y, already in range, stays 300.
  const std::vector<Case> cases = {
      {"inside", 1, {200, 100}, {300, 200}, {300, 200}},
      {"left", 1, {200, 100}, {20, 300}, {100, 300}},
      {"right", 1, {200, 100}, {790, 300}, {700, 300}},
      {"bottom", 1, {200, 100}, {400, -80}, {400, 50}},
      {"top", 1, {200, 100}, {400, 599}, {400, 550}},
      {"corner at scale 2", 2, {200, 100}, {900, 700}, {600, 500}},
      {"wider than the screen", 1, {1000, 100}, {100, 300}, {400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Context ctx;
    engine::ContextScope scope(ctx);
    RegisterTypes();
    engine::Screen::Of(ctx).SetSize(800, 600);
    FixPos* fix = nullptr;
    engine::Object* window = nullptr;
    {
      engine::World::Construction construction(ctx.world());
      engine::Object* canvasObject = ctx.world().CreateObject("Canvas");
      canvasObject->AddComponent<engine::RectTransform>();
      auto* canvas = canvasObject->AddComponent<engine::Canvas>();
      canvas->constantScaleFactor = c.scale;
      window = ctx.world().CreateObject("Window", canvasObject);
      window->AddComponent<engine::RectTransform>()->SetSizeDelta(c.size);
      fix = window->AddComponent<FixPos>();
      fix->canvas = canvas;
      // Left off while it is built, so that the correction under test comes from the switching on
      // below, after the window has been placed.
      window->SetActive(false);
    }
    // The depth of 5 is deliberate: showing the window must also bring z to 0, even in the
    // "inside" case, where x and y stay as they were.
    window->transform().SetPosition({c.shownAt, 5});
    window->SetActive(true);
    const engine::Vec3 at = window->transform().position();
    EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-3f);
    EXPECT_EQ(at.z, 0);
  }
}

}  // namespace
}  // namespace cumbre::test
