// Admission, disconnect causes, and a server that keeps serving whatever a peer sends.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/core/Log.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

// The whole event list is compared, so a connection reported before the refusal, or a second
// disconnect after it, would fail the test as well.
TEST(Admission, InvalidRegionIsRefused) {
  Harness h;
  TestClient& c = h.Add("c", "mars");
  h.Run(200);
  EXPECT_EQ(c.recorder.events, (std::vector<std::string>{"disconnected InvalidRegion"}));
}

TEST(Admission, FullServiceRefusesWithMaxCcu) {
  server::ServerConfig config;
  config.maxCcu = 2;
  Harness h(1, {}, config);
  TestClient& a = h.Add("a");
  TestClient& b = h.Add("b");
  h.Run(200);
  // Two clients already fill the limit of 2, so the third is turned away, while the two connected
  // before it keep their places.
  TestClient& c = h.Add("c");
  h.Run(200);
  EXPECT_TRUE(a.room.IsConnected());
  EXPECT_TRUE(b.room.IsConnected());
  EXPECT_EQ(c.recorder.events, (std::vector<std::string>{"disconnected MaxCcuReached"}));
  // A departure has to give its place back. Once a is gone the count falls from 2 to 1, and d fits
  // under the limit. The Run in between gives the disconnect time to reach the server before d
  // asks.
  a.room.Disconnect();
  h.Run(200);
  TestClient& d = h.Add("d");
  h.Run(200);
  EXPECT_TRUE(d.room.IsConnected());
}

TEST(Admission, DisconnectByClientReachesTheOthers) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  a.room.Disconnect();
  h.Run(200);
  EXPECT_EQ(a.recorder.events.back(), "disconnected DisconnectByClientLogic");
  EXPECT_EQ(b.room.Players().size(), 1u);
  // No Run follows, so Quit has to report its cause to the recorder before it returns, and under a
  // cause of its own, distinct from the one Disconnect gives.
  b.room.Quit();
  EXPECT_EQ(b.recorder.events.back(), "disconnected ApplicationQuit");
}

TEST(Admission, AClientConnectsAgainOnItsOwnTransport) {
  // Each row ends a's first connection in a different way. An empty `end` leaves a connected, so
  // the loop below does the disconnecting.
  struct Case {
    const char* name;
    std::function<void(Harness&, TestClient&)> end;
  };
  const std::vector<Case> cases{
      {"it left",
       [](Harness& h, TestClient& a) {
         a.room.Disconnect();
         h.Run(200);
       }},
      {"it left and connects in the same frame", [](Harness&, TestClient&) {}},
      {"its link went silent",
       [](Harness& h, TestClient& a) {
         // The short limit makes a notice the silence after half a second. The link is restored
         // afterwards, since the new connection has to travel over the same one.
         a.room.SetTimeoutMs(500);
         h.service.network().SetCut(1, true);
         ASSERT_TRUE(h.RunUntil([&] { return !a.room.IsConnected(); }));
         h.service.network().SetCut(1, false);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Harness h;
    TestClient& a = h.Seat("a", "r");
    TestClient& b = h.Seat("b", "r");
    row.end(h, a);
    // Only the row with the empty `end` gets here still connected. Its Disconnect and the Connect
    // below then happen with no simulated time between them, so the new connection starts before
    // the server can have seen the old one end.
    if (a.room.IsConnected()) a.room.Disconnect();
    ASSERT_TRUE(a.room.Connect({"us", "1", "a2"}));
    ASSERT_TRUE(h.RunUntil([&] { return a.room.IsConnected(); }));
    // Waits until b is alone in the room. Joining earlier could leave the old a among the players,
    // and the count of 2 below would no longer show that the newcomer replaced it.
    ASSERT_TRUE(h.RunUntil([&] { return b.room.Players().size() == 1u; }));
    a.room.JoinRoom("r");
    ASSERT_TRUE(h.RunUntil([&] { return a.room.InRoom(); }));
    h.Run(100);
    EXPECT_EQ(a.room.Players().size(), 2u);
    EXPECT_EQ(b.room.Players().size(), 2u);
    EXPECT_EQ(b.room.Players().back().nickname, "a2");
  }
}

TEST(Timeouts, ASilentServerAndASilentClientAreBothDetected) {
  server::ServerConfig config;
  config.timeoutMs = 5000;
  Harness h(1, {}, config);
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  // The two ends have different limits, so each can be checked alone. After 2000 ms of silence a
  // has passed its 1500 ms but the server is still within its 5000 ms. The further 4000 ms bring
  // the total to 6000 ms, and the server removes a too, leaving b as the only player and therefore
  // the master.
  a.room.SetTimeoutMs(1500);
  h.service.network().SetCut(1, true);  // a's link
  h.Run(2000);
  EXPECT_EQ(a.recorder.events.back(), "disconnected ClientTimeout");
  EXPECT_EQ(b.room.Players().size(), 2u);  // the server has not given up yet
  h.Run(4000);
  EXPECT_EQ(b.room.Players().size(), 1u);
  EXPECT_TRUE(b.room.IsMasterClient());
}

TEST(Timeouts, AClientThatStopsTalkingIsDroppedWithServerTimeout) {
  server::ServerConfig config;
  config.timeoutMs = 3000;
  Harness h(1, {}, config);
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  // With 60000 ms of patience a cannot time out by itself during the loop, so the disconnect it
  // records has to come from the server. The loop covers 400 steps of 10 ms, or 4000 ms, against
  // the server's limit of 3000 ms. b is serviced in full at every step and so stays in the room.
  a.room.SetTimeoutMs(60000);
  for (int i = 0; i < 400; ++i) {  // a still listens but never sends
    a.room.BeginFrame(0);
    b.room.Service();
    h.service.Advance(10);
  }
  EXPECT_EQ(a.recorder.events.back(), "disconnected ServerTimeout");
  EXPECT_EQ(b.room.Players().size(), 1u);
}

// A raw peer on the in-process network that sends whatever bytes the test gives it.
struct RawPeer {
  // Connecting starts at once but needs simulated time to complete, so the tests run the harness
  // before the first Send.
  explicit RawPeer(Harness& h) : transport(h.service.CreateClient()) { transport->Connect("us"); }
  void Send(const Bytes& bytes) { transport->Send(Channel::Reliable, bytes); }
  std::vector<TransportEvent> Events() {
    std::vector<TransportEvent> out;
    transport->Poll(out);
    return out;
  }
  std::unique_ptr<ClientTransport> transport;
};

// A valid greeting, so that in the tests which send it first, whatever the peer sends next is what
// the server objects to.
Bytes Hello() {
  return EncodeMessage(msg::Hello{kProtocolVersion, "1", "raw", "us"});
}

// A raw peer that said hello and asked to join `room`, with the time for both to arrive.
RawPeer RawPeerInRoom(Harness& h, const std::string& room) {
  RawPeer raw(h);
  h.Run(100);
  raw.Send(Hello());
  raw.Send(EncodeMessage(msg::JoinRoom{room}));
  h.Run(100);
  return raw;
}

// Kind and cause must match in the same event. An empty list gives false, so a check that a peer
// was not disconnected also holds when nothing arrived.
bool DisconnectedWith(const std::vector<TransportEvent>& events, DisconnectCause cause) {
  return std::any_of(events.begin(), events.end(), [&](const TransportEvent& e) {
    return e.kind == TransportEvent::Kind::Disconnected && e.cause == cause;
  });
}

TEST(NeverTrust, MalformedDatagramsAreDroppedThenThePeerIsDisconnected) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  RawPeer raw(h);
  h.Run(100);
  log::Capture capture;
  raw.Send(Hello());
  // Four malformed datagrams are each logged and dropped with the link left up. The one sent after
  // the checks is the fifth, and it ends the connection.
  for (int i = 0; i < 4; ++i) raw.Send({0xc1, 0x00});
  h.Run(100);
  EXPECT_EQ(capture.Count("dropped a malformed datagram"), 4u);
  EXPECT_FALSE(DisconnectedWith(raw.Events(), DisconnectCause::DisconnectByServerLogic));
  raw.Send({0x91, 0xff});
  h.Run(100);
  EXPECT_TRUE(DisconnectedWith(raw.Events(), DisconnectCause::DisconnectByServerLogic));
  EXPECT_TRUE(a.room.InRoom());
  // The well-behaved client must not notice any of this: it is still in its room, and a property
  // change still makes the trip to the server and back.
  a.room.SetRoomProperties({{"G", 1}});
  h.Run(200);
  EXPECT_TRUE(a.recorder.Has("room props G=1"));
}

TEST(NeverTrust, RequestsBeforeTheHelloEndTheConnection) {
  Harness h;
  RawPeer raw(h);
  h.Run(100);
  // The Run above has brought the link up, so the only thing lacking when the join arrives is the
  // hello.
  raw.Send(EncodeMessage(msg::JoinRoom{"r"}));
  h.Run(100);
  EXPECT_TRUE(DisconnectedWith(raw.Events(), DisconnectCause::OperationNotAllowedInCurrentState));
}

TEST(NeverTrust, FloodingPastTheOperationLimitEndsTheConnection) {
  server::ServerConfig config;
  config.operationLimit = 100;
  Harness h(1, {}, config);
  RawPeer raw(h);
  h.Run(100);
  raw.Send(Hello());
  DatagramBuilder flood;
  // 150 pings in one go exceed the limit of 100. The builder hands them back in as many datagrams
  // as it needs, but the limit is on messages, not on datagrams.
  for (int i = 0; i < 150; ++i) flood.Add(msg::Ping{0});
  for (Bytes& datagram : flood.Take()) raw.Send(datagram);
  h.Run(100);
  EXPECT_TRUE(DisconnectedWith(raw.Events(), DisconnectCause::DisconnectByOperationLimit));
}

// A peer that sends `perSecond` pings a second, spread over 10 ms frames, to a server that allows
// 1,000 messages a second, on a link whose delay varies by up to 100 ms and that loses one
// datagram in 20, which holds back what follows it until the resend: arrivals come in bunches.
// True when the server cuts the peer off within `seconds`.
bool CutOffAt(int perSecond, uint64_t seed, int seconds) {
  server::ServerConfig config;
  config.operationLimit = 1000;
  Harness h(seed, {.latencyMs = 50, .jitterMs = 100, .loss = 0.05, .resendMs = 250}, config);
  RawPeer raw(h);
  h.Run(100);
  raw.Send(Hello());
  int sent = 0;
  for (int frame = 1; frame <= seconds * 100; ++frame) {
    DatagramBuilder pings;
    // `sent` is a running total compared with the total due by this frame, so rounding never
    // builds up. At 1100 a second frame 1 sends 11 pings; at 950 frame 1 would send 9 and frame 2
    // would send 10, reaching 19.
    for (; sent < perSecond * frame / 100; ++sent) pings.Add(msg::Ping{0});
    for (Bytes& datagram : pings.Take()) raw.Send(datagram);
    h.Run(10);
    // Checked after every frame, so the run stops at the first cut-off. Only this cause counts.
    if (DisconnectedWith(raw.Events(), DisconnectCause::DisconnectByOperationLimit)) return true;
  }
  return false;
}

TEST(NeverTrust, OnlyAPeerAboveTheOperationRateIsCutOff) {
  struct Case {
    int perSecond;
    uint64_t seed;
    bool cutOff;
  };
  // The rates sit 10% either side of the limit of 1000, plus one far above it. The lower rate is
  // tried with four seeds, because each gives another pattern of delays and losses, and a bunch of
  // late arrivals must not be mistaken for flooding.
  const Case cases[] = {{900, 1, false}, {900, 2, false}, {900, 3, false},
                        {900, 4, false}, {1100, 1, true}, {2000, 2, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(CutOffAt(c.perSecond, c.seed, 60), c.cutOff)
        << c.perSecond << " messages a second, seed " << c.seed;
  }
}

// The cast matters where char is signed: bytes from 0x80 up would be negative, compare below 0x20,
// and make ordinary UTF-8 text fail. The control character U+0085 is searched for as its two-byte
// sequence, because 0x85 alone can also be part of a harmless character.
bool IsCleanLogLine(const std::string& line) {
  return line.size() < 400 && line.find("\xC2\x85") == std::string::npos &&
         std::none_of(line.begin(), line.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

TEST(NeverTrust, PeerTextReachesTheLogWithoutControlsAndCutShort) {
  Harness h;
  h.Seat("a", "r");
  // Holds a line feed, an escape and the two-byte U+0085. Each becomes a single question mark in
  // the log, which gives the "ana?WARN forged?[2J?!" expected below.
  const std::string nickname = "ana\nWARN forged\x1b[2J\xC2\x85!";
  RawPeer seated(h), lost(h);
  h.Run(100);
  log::Capture capture;
  seated.Send(EncodeMessage(msg::Hello{kProtocolVersion, "1", nickname, "us"}));
  seated.Send(EncodeMessage(msg::JoinRoom{"r"}));
  seated.Send(EncodeMessage(msg::SetRoomProperties{{{"G", 1}}}));  // only the master may
  lost.Send(
      EncodeMessage(msg::Hello{kProtocolVersion, "1", "b", "mars\r\n" + std::string(900, 'x')}));
  h.Run(200);
  EXPECT_TRUE(capture.Contains("refused a request of actor 2 (ana?WARN forged?[2J?!)"));
  EXPECT_TRUE(capture.Contains("region \"mars??xxxx"));
  EXPECT_TRUE(capture.Contains("...("));
  for (const log::Entry& entry : capture.entries())
    EXPECT_TRUE(IsCleanLogLine(entry.text)) << entry.text;
}

TEST(NeverTrust, ForgedInstantiationsAndStreamsAreRefused) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  int32_t aView = h.Spawn(a, "Player");
  RawPeer raw = RawPeerInRoom(h, "r");
  log::Capture capture;
  // Three forgeries, each refused for a reason of its own: creating an object under another
  // player's id, streaming to a view the peer does not control, and destroying an object it does
  // not own.
  raw.Send(EncodeMessage(msg::Instantiate{1001, "Fake", {}, kIdentity, 0, {}}));  // a's id range
  raw.Send(EncodeMessage(msg::Stream{aView, 1000, {Value(666)}}));
  raw.Send(EncodeMessage(msg::Destroy{aView}));
  h.Run(200);
  EXPECT_TRUE(capture.Contains("view id 1001 is not a free id of this player"));
  EXPECT_TRUE(capture.Contains("from a player who does not control it"));
  EXPECT_TRUE(capture.Contains("is not an object this player owns"));
  EXPECT_TRUE(b.View(aView).received.empty());
  // The exact list shows that neither the fake object nor the destruction of a's object reached b.
  EXPECT_EQ(b.objects, (std::vector<std::string>{fmt::format("+{} Player", aView)}));
}

// The Refused replies among what a raw peer received.
size_t RefusalsIn(const std::vector<TransportEvent>& events) {
  // Only Received events carry a datagram to decode, and one datagram may hold several messages,
  // so the count is of messages. The bool adds 0 or 1.
  size_t refusals = 0;
  for (const TransportEvent& e : events) {
    if (e.kind != TransportEvent::Kind::Received) continue;
    for (const Message& m : DecodeDatagram(e.data).messages)
      refusals += std::holds_alternative<msg::Refused>(m);
  }
  return refusals;
}

TEST(NeverTrust, AStreamFromANonControllerIsDroppedQuietly) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  int32_t aView = h.Spawn(a, "Player");
  RawPeer raw = RawPeerInRoom(h, "r");
  // Takes the events of the join out of the way, so the refusals counted at the end can only
  // concern the streams.
  raw.Events();
  log::Capture capture;
  // Sends 200 streams, 100 for each of two views, and expects just two log lines and no Refused
  // reply. The log and the replies must not grow with the number of streams.
  for (uint32_t i = 1; i <= 100; ++i) {
    raw.Send(EncodeMessage(msg::Stream{aView, i, {Value(666)}}));
    raw.Send(EncodeMessage(msg::Stream{5, i, {Value(666)}}));  // a scene view, the master's
    h.Run(10);
  }
  h.Run(200);
  EXPECT_EQ(capture.Count("does not control"), 2u);  // once per view
  EXPECT_EQ(RefusalsIn(raw.Events()), 0u);
  EXPECT_TRUE(b.View(aView).received.empty());
}

TEST(NeverTrust, ADatagramWithANonFiniteNumberIsMalformed) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  RawPeer raw = RawPeerInRoom(h, "r");
  log::Capture capture;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The bad number sits once in a position and once in a call's argument. Both datagrams must be
  // dropped whole, so no client sees a new object.
  raw.Send(EncodeMessage(msg::Instantiate{3001, "Box", {nan, 0, 0}, kIdentity, 0, {}}));
  raw.Send(EncodeMessage(msg::Rpc{5, "Hit", RpcTarget::All, {Value(nan)}}));
  h.Run(200);
  EXPECT_EQ(capture.Count("not finite"), 2u);
  EXPECT_TRUE(a.objects.empty());
  EXPECT_TRUE(b.objects.empty());
  // These three follow the two above and make five malformed datagrams, the same count that ends
  // the connection in the malformed datagram test.
  for (int i = 0; i < 3; ++i)
    raw.Send(EncodeMessage(msg::Stream{3001, 1, {Value(Vec3(0, nan, 0))}}));
  h.Run(200);
  EXPECT_TRUE(DisconnectedWith(raw.Events(), DisconnectCause::DisconnectByServerLogic));
}

// A number that is not finite never leaves the client: the request is refused and named there,
// and the client stays in its room.
TEST(NeverTrust, NonFiniteNumbersAreRefusedBeforeTheyAreSent) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  int32_t view = h.Spawn(a, "Box");
  log::Capture capture;
  // A refused request shows in the return value: 0 in place of a view id here, and false from Rpc
  // and SetLocalPlayerProperties.
  EXPECT_EQ(a.room.Instantiate("Box", {nan, 0, 0}, kIdentity), 0);
  EXPECT_EQ(a.room.Instantiate("Box", {}, Quat(inf, 0, 0, 0)), 0);
  EXPECT_FALSE(a.room.Rpc(view, "Hit", RpcTarget::All, {Value(inf)}));
  EXPECT_FALSE(a.room.SetLocalPlayerProperties({{"speed", Value(-inf)}}));
  // Streams are not requested by a call, so the bad value is left on the view for the client to
  // pick up by itself. It is cleared afterwards, and the long Run gives anything that did get out
  // time to reach the server and be logged as malformed.
  a.View(view).outgoing = Value(nan);
  h.Run(300);
  a.View(view).outgoing = Value();
  h.Run(2000);
  EXPECT_TRUE(capture.Contains("Instantiate not sent"));
  EXPECT_TRUE(capture.Contains("Rpc not sent"));
  EXPECT_TRUE(capture.Contains("SetPlayerProperties not sent"));
  EXPECT_TRUE(capture.Contains("Stream not sent"));
  EXPECT_FALSE(capture.Contains("malformed"));
  EXPECT_TRUE(a.room.InRoom());
  EXPECT_EQ(b.objects, (std::vector<std::string>{fmt::format("+{} Box", view)}));
  EXPECT_TRUE(b.View(view).calls.empty());
  EXPECT_TRUE(b.View(view).received.empty());
}

}  // namespace
}  // namespace cumbre::test
