// The reconnection window: a player whose connection drops stays in its room as inactive, and
// its client takes the seat back with its token and receives what it missed, in order.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

constexpr int64_t kTimeoutMs = 500;

server::ServerConfig Window(int64_t ttlMs) {
  server::ServerConfig config;
  config.timeoutMs = kTimeoutMs;
  config.playerTtlMs = ttlMs;
  return config;
}

// Clients seated in room "r" in order (actors 1, 2, ...), each noticing a silent server soon.
std::vector<TestClient*> SeatAll(Harness& h, const std::vector<std::string>& nicknames) {
  std::vector<TestClient*> seated;
  for (const std::string& nickname : nicknames) {
    seated.push_back(&h.Seat(nickname, "r"));
    seated.back()->room.SetTimeoutMs(kTimeoutMs);
  }
  return seated;
}

// The in-process peer id of the harness's n-th client (0 first).
PeerId PeerOf(size_t n) {
  return static_cast<PeerId>(n + 1);
}

// The position of `line` in `events`, or -1.
long IndexOf(const std::vector<std::string>& events, const std::string& line) {
  auto it = std::find(events.begin(), events.end(), line);
  return it == events.end() ? -1 : it - events.begin();
}

TEST(Rejoin, AClientTakesItsSeatBackAndGetsWhatItMissedInOrder) {
  Harness h(1, {}, Window(5000));
  auto seated = SeatAll(h, {"ana", "bo", "cy"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  TestClient& c = *seated[2];
  int32_t character = h.Spawn(b, "Player");
  b.room.SetLocalPlayerProperties({{"Weapon", 3}});
  h.Run(200);

  h.service.network().SetCut(PeerOf(1), true);
  // Sent before the server notices the drop: these never reach b's old connection.
  a.room.SetRoomProperties({{"G", 1}});
  int32_t crate = h.Spawn(a, "Crate");
  a.room.Rpc(crate, "Ring", RpcTarget::AllBuffered, {Value(1)});
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("inactive 2"); }));
  EXPECT_TRUE(c.recorder.Has("inactive 2"));
  EXPECT_FALSE(a.room.GetPlayer(2)->active);
  // ...and these after it.
  c.room.SetLocalPlayerProperties({{"W", 2}});
  h.Run(100);
  a.room.SetRoomProperties({{"G", 2}});
  ASSERT_TRUE(h.RunUntil([&] { return b.room.IsRejoining(); }));
  EXPECT_FALSE(b.room.InRoom());
  EXPECT_FALSE(b.room.Rpc(character, "Ring", RpcTarget::All));
  h.service.network().SetCut(PeerOf(1), false);

  ASSERT_TRUE(h.RunUntil([&] { return b.room.InRoom(); }));
  h.Run(300);
  const auto& events = b.recorder.events;
  std::vector<std::string> order = {"rejoining ClientTimeout", "rejoined room", "room props G=1",
                                    "player 3 props W=2", "room props G=2"};
  for (size_t i = 1; i < order.size(); ++i) {
    EXPECT_LT(IndexOf(events, order[i - 1]), IndexOf(events, order[i])) << order[i];
    EXPECT_EQ(std::count(events.begin(), events.end(), order[i]), 1) << order[i];
  }
  EXPECT_EQ(b.room.Room().properties.at("G"), Value(2));
  ASSERT_TRUE(b.views.contains(crate));
  EXPECT_EQ(b.View(crate).calls, std::vector<std::string>{"Ring([1]) from 1 ana master"});
  EXPECT_EQ(b.room.LocalActor(), 2);
  EXPECT_FALSE(b.recorder.Has("disconnected ClientTimeout"));
  // Its character and properties stayed with the others all along.
  for (TestClient* other : {&a, &c}) {
    EXPECT_TRUE(other->recorder.Has("active 2"));
    EXPECT_TRUE(other->views.contains(character));
    EXPECT_TRUE(other->room.GetPlayer(2)->active);
    EXPECT_EQ(other->room.GetPlayer(2)->properties.at("Weapon"), Value(3));
    EXPECT_FALSE(other->recorder.Has("left 2"));
  }
  // And it plays on.
  b.room.Rpc(crate, "Ring", RpcTarget::Others, {Value(2)});
  h.Run(200);
  EXPECT_EQ(a.View(crate).calls.back(), "Ring([2]) from 2 bo");
}

// A peer that speaks the protocol by hand and keeps what the server sent it.
struct Prober {
  explicit Prober(Harness& h) : transport(h.service.CreateClient()) { transport->Connect("us"); }
  void Send(const Message& message) { transport->Send(Channel::Reliable, EncodeMessage(message)); }
  std::vector<Message>& Received() {
    std::vector<TransportEvent> events;
    transport->Poll(events);
    for (const TransportEvent& e : events) {
      for (Message& m : DecodeDatagram(e.data).messages) received.push_back(std::move(m));
    }
    return received;
  }
  template <class T>
  const T* Last() {
    for (auto it = Received().rbegin(); it != received.rend(); ++it) {
      if (const auto* m = std::get_if<T>(&*it)) return m;
    }
    return nullptr;
  }
  std::unique_ptr<ClientTransport> transport;
  std::vector<Message> received;
};

TEST(Rejoin, OnlyTheSeatsOwnTokenTakesItBack) {
  Harness h(1, {}, Window(10000));
  auto seated = SeatAll(h, {"ana", "bo"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  log::Capture capture;
  // A player of another room, with a good token of its own.
  Prober elsewhere(h);
  h.Run(100);
  elsewhere.Send(msg::Hello{kProtocolVersion, "1", "eve", "us"});
  elsewhere.Send(msg::CreateRoom{"other", {}});
  h.Run(100);
  const msg::RejoinTicket* ticket = elsewhere.Last<msg::RejoinTicket>();
  ASSERT_NE(ticket, nullptr);
  std::string otherToken = ticket->token;
  EXPECT_EQ(otherToken.size(), 32u);

  h.service.network().SetCut(PeerOf(1), true);
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("inactive 2"); }));
  struct Case {
    const char* name;
    msg::RejoinRoom request;
    ErrorCode code;
  };
  const Case cases[] = {
      {"wrong token", {"r", 2, std::string(32, '0'), 0}, ErrorCode::NotAllowed},
      {"token of another room", {"r", 2, otherToken, 0}, ErrorCode::NotAllowed},
      {"token of another seat", {"r", 1, otherToken, 0}, ErrorCode::NotAllowed},
      {"empty token", {"r", 2, "", 0}, ErrorCode::NotAllowed},
      {"no such room", {"gone", 2, otherToken, 0}, ErrorCode::RoomNotFound},
  };
  for (const Case& c : cases) {
    Prober prober(h);
    h.Run(100);
    prober.Send(msg::Hello{kProtocolVersion, "1", "mallory", "us"});
    prober.Send(c.request);
    h.Run(100);
    const msg::OperationFailed* failed = prober.Last<msg::OperationFailed>();
    ASSERT_NE(failed, nullptr) << c.name;
    EXPECT_EQ(failed->operation, Operation::RejoinRoom) << c.name;
    EXPECT_EQ(failed->code, c.code) << c.name;
    EXPECT_EQ(prober.Last<msg::RoomRejoined>(), nullptr) << c.name;
    EXPECT_FALSE(a.room.GetPlayer(2)->active) << c.name;
  }
  EXPECT_EQ(a.room.Players().size(), 2u);

  // A seat still live on its old connection (the server has not noticed the drop yet) is taken
  // by the new one, and the old one is closed.
  Prober live(h);
  h.Run(100);
  live.Send(msg::Hello{kProtocolVersion, "1", "eve", "us"});
  live.Send(msg::CreateRoom{"third", {}});
  h.Run(100);
  ASSERT_NE(live.Last<msg::RejoinTicket>(), nullptr);
  std::string liveToken = live.Last<msg::RejoinTicket>()->token;
  Prober again(h);
  h.Run(100);
  again.Send(msg::Hello{kProtocolVersion, "1", "eve", "us"});
  // It took its RoomJoined and its ticket.
  again.Send(msg::RejoinRoom{"third", 1, liveToken, 2});
  h.Run(100);
  EXPECT_NE(again.Last<msg::RoomRejoined>(), nullptr);
  EXPECT_EQ(again.Last<msg::OperationFailed>(), nullptr);
  const msg::Kick* kick = live.Last<msg::Kick>();
  ASSERT_NE(kick, nullptr);
  EXPECT_EQ(kick->cause, DisconnectCause::DisconnectByServerLogic);
  again.Send(msg::SetRoomProperties{{{"G", 1}}});
  h.Run(100);
  const msg::RoomPropertiesChanged* changed = again.Last<msg::RoomPropertiesChanged>();
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->changed.at("G"), Value(1));

  // The seat is still there for its own client.
  h.service.network().SetCut(PeerOf(1), false);
  ASSERT_TRUE(h.RunUntil([&] { return b.room.InRoom(); }));
  EXPECT_TRUE(a.recorder.Has("active 2"));
  EXPECT_FALSE(capture.Contains(otherToken));
  EXPECT_FALSE(capture.Contains(liveToken));
}

TEST(Rejoin, AfterTheWindowThePlayerLeavesAsItWouldAtOnceWithout) {
  Harness h(1, {}, Window(2000));
  auto seated = SeatAll(h, {"ana", "bo"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  int32_t character = h.Spawn(b, "Player");
  h.service.network().SetCut(PeerOf(1), true);
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("inactive 2"); }));
  EXPECT_TRUE(a.views.contains(character));
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("left 2"); }, 3000));
  EXPECT_FALSE(a.views.contains(character));
  EXPECT_EQ(a.room.Players().size(), 1u);
  ASSERT_TRUE(h.RunUntil([&] { return b.room.state() == ClientState::Disconnected; }));
  EXPECT_EQ(b.recorder.events.back(), "disconnected ClientTimeout");
  EXPECT_GT(IndexOf(b.recorder.events, "disconnected ClientTimeout"),
            IndexOf(b.recorder.events, "rejoining ClientTimeout"));
  // A join after it starts afresh.
  h.service.network().SetCut(PeerOf(1), false);
  b.room.Connect({"us", "1", "bo"});
  ASSERT_TRUE(h.RunUntil([&] { return b.room.IsConnected(); }));
  b.room.JoinRoom("r");
  ASSERT_TRUE(h.RunUntil([&] { return b.room.InRoom(); }));
  EXPECT_EQ(b.room.LocalActor(), 3);
}

// The master client's role goes to the lowest active player when the master's connection drops,
// so the room always has an active master while one is there; it does not come back with it.
TEST(Rejoin, TheMasterRolePassesOnWhileTheMasterIsInactive) {
  Harness h(1, {}, Window(5000));
  auto seated = SeatAll(h, {"ana", "bo", "cy"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  TestClient& c = *seated[2];
  h.service.network().SetCut(PeerOf(0), true);
  ASSERT_TRUE(h.RunUntil([&] { return c.recorder.Has("master 2"); }));
  EXPECT_TRUE(b.room.IsMasterClient());
  EXPECT_LT(IndexOf(c.recorder.events, "inactive 1"), IndexOf(c.recorder.events, "master 2"));
  b.room.SetRoomProperties({{"G", 5}});
  h.service.network().SetCut(PeerOf(0), false);
  ASSERT_TRUE(h.RunUntil([&] { return a.room.InRoom() && a.room.IsRejoining() == false; }));
  h.Run(300);
  EXPECT_FALSE(a.room.IsMasterClient());
  EXPECT_EQ(a.room.MasterClient()->actor, 2);
  EXPECT_TRUE(a.recorder.Has("master 2"));
  EXPECT_EQ(a.room.Room().properties.at("G"), Value(5));
  EXPECT_TRUE(b.room.IsMasterClient());
}

// A level that loads while the client rejoins holds back what the room sent, not the rejoin.
TEST(Rejoin, ALevelLoadHoldsBackWhatWasMissedButNotTheRejoin) {
  Harness h(1, {}, Window(5000));
  auto seated = SeatAll(h, {"ana", "bo"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  h.service.network().SetCut(PeerOf(1), true);
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("inactive 2"); }));
  a.room.SetRoomProperties({{"G", 1}});
  ASSERT_TRUE(h.RunUntil([&] { return b.room.IsRejoining(); }));
  bool loading = true;
  b.room.HoldMessagesWhile([&] { return loading; });
  h.service.network().SetCut(PeerOf(1), false);
  ASSERT_TRUE(h.RunUntil([&] { return b.room.InRoom(); }, 3000));
  h.Run(500);
  EXPECT_TRUE(b.room.InRoom());
  EXPECT_FALSE(b.recorder.Has("room props G=1"));
  loading = false;
  h.Run(100);
  EXPECT_TRUE(b.recorder.Has("room props G=1"));
  EXPECT_TRUE(a.recorder.Has("active 2"));
}

TEST(Rejoin, AClientThatLeavesOnPurposeLeavesAtOnce) {
  Harness h(1, {}, Window(5000));
  auto seated = SeatAll(h, {"ana", "bo"});
  TestClient& a = *seated[0];
  seated[1]->room.Disconnect();
  h.Run(200);
  EXPECT_TRUE(a.recorder.Has("left 2"));
  EXPECT_FALSE(a.recorder.Has("inactive 2"));
}

// What the room keeps for one player is bounded: a seat whose missed messages outgrew it cannot be
// taken back, and the player leaves then.
TEST(Rejoin, ASeatThatMissedMoreThanIsKeptIsNotTakenBack) {
  server::ServerConfig config = Window(5000);
  config.limits.missedBytesPerPlayer = 1024;
  Harness h(1, {}, config);
  auto seated = SeatAll(h, {"ana", "bo"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  h.service.network().SetCut(PeerOf(1), true);
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("inactive 2"); }));
  for (int i = 0; i < 20; ++i) a.room.SetRoomProperties({{"Note", std::string(100, 'x')}});
  h.Run(100);
  log::Capture capture;
  h.service.network().SetCut(PeerOf(1), false);
  ASSERT_TRUE(h.RunUntil([&] { return b.room.state() == ClientState::Disconnected; }));
  EXPECT_EQ(b.recorder.events.back(), "disconnected ClientTimeout");
  EXPECT_TRUE(capture.Contains("cannot take its seat back"));
  h.Run(100);
  EXPECT_TRUE(a.recorder.Has("left 2"));
  EXPECT_EQ(a.room.Players().size(), 1u);
}

// Voice is live only: what an inactive player missed is neither relayed to it nor kept for its
// rejoin, so it takes none of the bytes kept for the seat, and the player hears again once back.
TEST(Rejoin, VoiceIsNotKeptForAnInactivePlayer) {
  server::ServerConfig config = Window(5000);
  config.limits.missedBytesPerPlayer = 1024;
  Harness h(1, {}, config);
  auto seated = SeatAll(h, {"ana", "bo", "cy"});
  TestClient& a = *seated[0];
  TestClient& b = *seated[1];
  TestClient& c = *seated[2];
  std::map<TestClient*, int> heard;
  for (TestClient* listener : {&b, &c}) {
    listener->room.SetVoiceHook(
        [&heard, listener](int32_t, uint32_t, const Bytes&) { ++heard[listener]; });
  }
  uint32_t sequence = 0;
  auto speak = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      a.room.SendVoice(++sequence, Bytes(40, 0x42));
      h.Run(20);
    }
    h.Run(100);
  };
  h.service.network().SetCut(PeerOf(1), true);
  ASSERT_TRUE(h.RunUntil([&] { return a.recorder.Has("inactive 2"); }));
  // More voice than the seat keeps of room messages.
  speak(30);
  EXPECT_EQ(heard[&c], 30);
  h.service.network().SetCut(PeerOf(1), false);
  ASSERT_TRUE(h.RunUntil([&] { return b.room.InRoom(); }));
  h.Run(200);
  EXPECT_EQ(heard[&b], 0);
  speak(5);
  EXPECT_EQ(heard[&b], 5);
}

}  // namespace
}  // namespace cumbre::test
