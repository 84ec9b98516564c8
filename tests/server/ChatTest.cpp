// The text-chat service: channels, history, senders.
#include <gtest/gtest.h>

#include "engine/net/ChatClient.h"
#include "server/InProcessService.h"
#include "tests/server/ChatLines.h"

namespace cumbre::test {
namespace {

using namespace engine::net;

// Also the connection: the chat's lines start with it.
struct Inbox : ChatLines {
  void OnConnected() override { lines.push_back("connected"); }
};

// Runs several chat clients against one in-process service. Inboxes and clients share an index, in
// the order of the Add calls, so inboxes[0] belongs to the first user added.
class Chat : public ::testing::Test {
 protected:
  ChatClient& Add(const std::string& user, const std::string& app = "app") {
    inboxes.push_back(std::make_unique<Inbox>());
    clients.push_back(std::make_unique<ChatClient>(service.CreateClient(), *inboxes.back()));
    clients.back()->Connect({"us", app, "1", user});
    // Gives the connection time to be accepted or refused, so the caller can check the outcome
    // straight away.
    Run();
    return *clients.back();
  }
  // Every client so far subscribes to `channel` with up to 10 messages of history.
  void SubscribeEveryone(const std::string& channel) {
    for (auto& c : clients) c->Subscribe(channel, 10);
    Run();
  }
  void Run(int ms = 200) {
    // Time moves in steps of 10 ms, and every client is serviced before each step, so the default
    // 200 ms makes 20 rounds.
    for (int t = 0; t < ms; t += 10) {
      for (auto& c : clients) c->Service();
      service.Advance(10);
    }
  }
  server::InProcessService service{5, {}, [] {
                                     server::ServerConfig c;
                                     c.chatHistory = 3;
                                     return c;
                                   }()};
  // Each client keeps a reference to its inbox. The unique_ptr keeps the inbox in place when the
  // vector grows, and declaring the inboxes before the clients means they are destroyed after
  // them.
  std::vector<std::unique_ptr<Inbox>> inboxes;
  std::vector<std::unique_ptr<ChatClient>> clients;
};

TEST_F(Chat, SubscribersGetEveryMessageWithItsSender) {
  ChatClient& ana = Add("ana");
  ChatClient& bo = Add("bo");
  SubscribeEveryone("Ombrelquisto");
  ana.Publish("Ombrelquisto", "hola");
  Run();
  bo.Publish("Ombrelquisto", "hi");
  Run();
  std::vector<std::string> expected{"connected", "subscribed Ombrelquisto",
                                    "Ombrelquisto ana: hola", "Ombrelquisto bo: hi"};
  EXPECT_EQ(inboxes[0]->lines, expected);
  EXPECT_EQ(inboxes[1]->lines, expected);
}

TEST_F(Chat, HistoryKeepsTheLastMessagesAndGivesAtMostWhatIsAsked) {
  ChatClient& ana = Add("ana");
  ana.Subscribe("c", 0);
  Run();
  // The service keeps 3 messages a channel, so of the five only 3, 4 and 5 remain. Asking for 10
  // gives those three, and asking for 2 gives the newest two, 4 and 5, oldest first.
  for (int i = 1; i <= 5; ++i) ana.Publish("c", std::to_string(i));
  Run();
  ChatClient& all = Add("all");
  ChatClient& two = Add("two");
  all.Subscribe("c", 10);
  two.Subscribe("c", 2);
  Run();
  EXPECT_EQ(inboxes[1]->lines, (std::vector<std::string>{"connected", "subscribed c", "c ana: 3",
                                                         "c ana: 4", "c ana: 5"}));
  EXPECT_EQ(inboxes[2]->lines,
            (std::vector<std::string>{"connected", "subscribed c", "c ana: 4", "c ana: 5"}));
}

TEST_F(Chat, OtherChannelsAndOtherApplicationsStayApart) {
  ChatClient& ana = Add("ana");
  ChatClient& bo = Add("bo");
  // cy uses the same channel name as ana but under another application, so ana's message must not
  // reach it.
  ChatClient& cy = Add("cy", "other-app");
  ana.Subscribe("a", 10);
  bo.Subscribe("b", 10);
  cy.Subscribe("a", 10);
  Run();
  ana.Publish("a", "only a");
  // bo never subscribed to this channel. ana's last line below is still her own message, so bo's
  // was not delivered.
  bo.Publish("a", "not subscribed");
  Run();
  EXPECT_EQ(inboxes[0]->lines.back(), "a ana: only a");
  EXPECT_EQ(inboxes[1]->lines.back(), "subscribed b");
  EXPECT_EQ(inboxes[2]->lines.back(), "subscribed a");
}

TEST_F(Chat, AUserIdBelongsToOneLiveConnection) {
  ChatClient& ana = Add("ana");
  Add("bo");
  SubscribeEveryone("c");
  // The first ana is still connected, so the second claim to the id is refused and the holder
  // keeps publishing undisturbed.
  ChatClient& impostor = Add("ana");
  EXPECT_FALSE(impostor.IsConnected());
  EXPECT_EQ(inboxes[2]->lines.back(), "disconnected InvalidAuthentication");
  EXPECT_FALSE(impostor.Publish("c", "I am ana"));
  ana.Publish("c", "the real one");
  Run();
  EXPECT_EQ(inboxes[1]->lines.back(), "c ana: the real one");
  // Once the connection that held it is gone, the id is free again.
  ana.Disconnect();
  Run();
  ChatClient& again = Add("ana");
  EXPECT_TRUE(again.IsConnected());
}

}  // namespace
}  // namespace cumbre::test
