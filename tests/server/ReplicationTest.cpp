// Networked objects, remote calls, state streams and level loading across clients.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/server/Harness.h"
#include "tests/support/RoughLink.h"

namespace cumbre::test {
namespace {

// Drives several clients of one in-process server and checks that calls, spawned objects, streamed
// values and level loads reach the right clients in the right order. A test seats clients in a
// room, acts through a client's room object, and then reads what was recorded: calls and received
// on a view, objects for spawns and removals, recorder for events. Work done on one client shows
// on another after Run has advanced the service by some milliseconds, so the order act, Run,
// expect matters. Actor numbers follow seating order from 1, and many expectations build on that.
TEST(RemoteCalls, AllViaServerHasOneOrderOnEveryClientUnderLossAndReordering) {
  Harness h(7, testsupport::RoughLink());
  std::vector<TestClient*> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(&h.Seat(fmt::format("p{}", i), "r"));
  h.Run(1000);
  int32_t view = clients[0]->room.Instantiate("Lever", {}, kIdentity);
  h.Run(1000);
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 4; ++i) {
      // The pair of client index and round makes all forty calls distinct, so two swapped calls
      // show up when the recorded strings are compared.
      clients[i]->room.Rpc(view, "PickupRpc", RpcTarget::AllViaServer, {Value(i), Value(round)});
    }
    h.Run(20);
  }
  h.Run(3000);
  const std::vector<std::string>& reference = clients[0]->View(view).calls;
  // Four clients times ten rounds gives 40. Without this check, lists that were equally short on
  // every client would still pass the comparison below.
  ASSERT_EQ(reference.size(), 40u);
  for (TestClient* c : clients) EXPECT_EQ(c->View(view).calls, reference);
}

TEST(RemoteCalls, ReachReceiversWithTheRealSenderAndTheTargetSet) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  TestClient& c = h.Seat("c", "r");
  // The object belongs to a while b makes the calls, so the sender in the recorded text has to be
  // the caller and not the owner.
  int32_t view = h.Spawn(a, "Player");
  b.room.Rpc(view, "Others", RpcTarget::Others, {Value("x")});
  b.room.Rpc(view, "All", RpcTarget::All);
  b.room.Rpc(view, "Master", RpcTarget::MasterClient, {Value(Vec3(1, 2, 3))});
  h.Run(200);
  // a is the master client and not the sender, so it gets all three calls. b gets only its own
  // All, and c misses the one meant for the master.
  EXPECT_EQ(a.View(view).calls,
            (std::vector<std::string>{R"(Others(["x"]) from 2 b)", "All([]) from 2 b",
                                      "Master([(1, 2, 3)]) from 2 b"}));
  EXPECT_EQ(b.View(view).calls, (std::vector<std::string>{"All([]) from 2 b"}));
  EXPECT_EQ(c.View(view).calls,
            (std::vector<std::string>{R"(Others(["x"]) from 2 b)", "All([]) from 2 b"}));
}

TEST(LateJoiner, ReceivesPropertiesObjectsAndBufferedCallsInTheirOriginalOrder) {
  Harness h(3, testsupport::RoughLink());
  RoomOptions options;
  options.properties = {{"G", 0}};
  TestClient& a = h.Seat("a", "r", options);
  h.Run(500);
  a.room.SetAutomaticallySyncScene(true);
  a.room.LoadLevel(3);
  int32_t first = a.room.Instantiate("Player", {1, 0, 0}, kIdentity, 0, {Value(7)});
  a.room.Rpc(first, "One", RpcTarget::AllBuffered);
  int32_t second = a.room.Instantiate("Lever", {}, kIdentity);
  a.room.Rpc(second, "Two", RpcTarget::AllBufferedViaServer);
  // The sender leaves itself out, yet the call is kept for players who join later, as the
  // expectation on the first object shows.
  a.room.Rpc(first, "Three", RpcTarget::OthersBuffered);
  // An unbuffered call between buffered ones: it must be missing from what the late joiner
  // replays.
  a.room.Rpc(first, "NotKept", RpcTarget::Others);
  a.room.SetRoomProperties({{"G", 1}});
  h.Run(1000);

  // Added rather than seated, because the scene sync flag and the level hook have to be in place
  // before the join brings the level in.
  TestClient& late = h.Add("late");
  std::vector<std::string> order;
  late.room.SetAutomaticallySyncScene(true);
  late.room.SetLevelHook([&](int32_t level) { order.push_back(fmt::format("level {}", level)); });
  ASSERT_TRUE(h.RunUntil([&] { return late.room.IsConnected(); }));
  late.room.JoinRoom("r");
  h.Run(3000);
  ASSERT_TRUE(late.room.InRoom());
  EXPECT_EQ(late.room.Room().properties.at("G"), Value(1));
  EXPECT_EQ(late.room.LoadedLevel(), 3);
  // One entry means that the hook ran once for the join, with the level loaded before this client
  // existed.
  EXPECT_EQ(order, (std::vector<std::string>{"level 3"}));
  EXPECT_EQ(late.objects, (std::vector<std::string>{fmt::format("+{} Player", first),
                                                    fmt::format("+{} Lever", second)}));
  // One and Three come back in the order they were made, although a call on another object lay
  // between them. The sender text ends in "master" because a holds that role.
  EXPECT_EQ(late.View(first).calls,
            (std::vector<std::string>{"One([]) from 1 a master", "Three([]) from 1 a master"}));
  EXPECT_EQ(late.View(second).calls, (std::vector<std::string>{"Two([]) from 1 a master"}));
}

TEST(Objects, ALeaversObjectsAndBufferedCallsAreRemovedEverywhere) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  int32_t kept = a.room.Instantiate("Player", {}, kIdentity);
  int32_t gone = b.room.Instantiate("Player", {}, kIdentity);
  // A buffered call by b on an object of a. When b leaves, the call has to go while the object
  // stays, which the late joiner checks at the end.
  b.room.Rpc(kept, "FromB", RpcTarget::AllBuffered);
  h.Run(200);
  b.room.LeaveRoom();
  h.Run(200);
  EXPECT_EQ(a.objects.back(), fmt::format("-{}", gone));
  EXPECT_EQ(b.objects.back(), fmt::format("-{}", kept));  // the leaver tears down its copy too
  TestClient& late = h.Seat("late", "r");
  EXPECT_EQ(late.objects, (std::vector<std::string>{fmt::format("+{} Player", kept)}));
  EXPECT_TRUE(late.View(kept).calls.empty());
}

TEST(Objects, OnlyTheOwnerDestroysAndOwnershipMovesOnRequest) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  int32_t view = h.Spawn(a, "Lever");
  // The refusal is the return value itself, so no Run is needed before checking it.
  EXPECT_FALSE(b.room.Destroy(view));
  // Asking moves nothing by itself: the owner gets an event, and the view changes hands once a
  // calls TransferOwnership.
  b.room.RequestOwnership(view);
  h.Run(200);
  EXPECT_TRUE(a.recorder.Has(fmt::format("ownership request {} by 2", view)));
  a.room.TransferOwnership(view, 2);
  h.Run(200);
  EXPECT_TRUE(b.room.IsMine(view));
  EXPECT_FALSE(a.room.IsMine(view));
  EXPECT_TRUE(a.recorder.Has(fmt::format("owner {} 1->2", view)));
  EXPECT_TRUE(b.room.Destroy(view));
  h.Run(200);
  EXPECT_EQ(a.objects.back(), fmt::format("-{}", view));
}

TEST(Objects, TransferringAViewThatDoesNotExistIsRefusedWithAReason) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  h.Seat("b", "r");
  // Capturing starts before the transfer, because the refusal comes from the server and is logged
  // while Run advances.
  log::Capture capture;
  a.room.TransferOwnership(5001, 2);
  h.Run(200);
  EXPECT_TRUE(capture.Contains("the server refused a request: no view 5001 in the room"));
}

TEST(Objects, SceneViewsFollowTheMasterClient) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  RecordingView aMonster, bMonster;
  a.room.RegisterView(5, &aMonster);
  b.room.RegisterView(5, &bMonster);
  // Both copies have something to send, so only control of the view decides which one is written:
  // b receives and a does not.
  aMonster.outgoing = Value(1);
  bMonster.outgoing = Value(2);
  h.Run(500);
  EXPECT_TRUE(a.room.IsMine(5));
  EXPECT_FALSE(bMonster.received.empty());
  EXPECT_TRUE(aMonster.received.empty());
  b.room.Rpc(5, "Attack", RpcTarget::AllViaServer);
  h.Run(200);
  EXPECT_EQ(aMonster.calls, bMonster.calls);
  // No ownership call is made here. The master role passes to b, and control of the scene view
  // goes with it.
  a.room.Disconnect();
  h.Run(200);
  EXPECT_TRUE(b.room.IsMine(5));
  // The view is a local declared after the harness and is destroyed first, so the room client must
  // let go of its address before that.
  b.room.UnregisterView(5, &bMonster);
}

TEST(Streams, UpdatesNeverGoBackwardsUnderReordering) {
  LinkConditions c = testsupport::RoughLink();
  c.sequenceUnreliable = false;  // let reordered datagrams through to the room client
  Harness h(11, c);
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  h.Run(1000);
  int32_t view = a.room.Instantiate("Train", {}, kIdentity);
  h.Run(1000);
  RecordingView& source = a.View(view);
  // Values rise by one every 20 ms for 4 seconds. At ten stream updates a second about 40 of them
  // are sampled, which leaves room for losses above the minimum of 20.
  for (int i = 1; i <= 200; ++i) {
    source.outgoing = Value(i);
    h.Run(20);
  }
  source.outgoing = Value();  // nothing more to send
  h.Run(1000);
  const std::vector<int>& seen = b.View(view).received;
  ASSERT_GT(seen.size(), 20u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Sorted order alone accepts equal neighbours. Together the two checks demand strictly rising
  // values: 3, 3 passes the first and fails this one.
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(Streams, OnlyTheControllerStreams) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  int32_t view = h.Spawn(a, "Player");
  b.View(view).outgoing = Value(99);  // b does not own it, so it never writes
  a.View(view).outgoing = Value(5);
  h.Run(300);
  EXPECT_TRUE(a.View(view).received.empty());
  ASSERT_FALSE(b.View(view).received.empty());
  EXPECT_EQ(b.View(view).received.back(), 5);
}

// How control of a streamed view passes from a (actor 1), which streamed it for a while, to
// another client of a room of three.
struct ControlChange {
  const char* name;
  // True for a scene view registered by hand on each client, false for an object that a
  // instantiates.
  bool sceneView;
  // An actor number. The test also uses it less one as an index into its clients, which holds
  // because they are seated in order.
  int32_t newController;
  void (*change)(TestClient& a, int32_t view);
  // GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes
  // of the struct.
  friend void PrintTo(const ControlChange& c, std::ostream* os) { *os << c.name; }
};

class StreamsAfterControlChange : public ::testing::TestWithParam<ControlChange> {};

// Lets a stream for a while, applies the change, and then looks only at values received after it.
// Since each client offers its own actor number as the value, a received number tells who sent it.
TEST_P(StreamsAfterControlChange, TheNewControllersUpdatesReachEveryoneWithinAFewTicks) {
  const ControlChange& change = GetParam();
  Harness h;
  std::vector<TestClient*> clients{&h.Seat("a", "r"), &h.Seat("b", "r"), &h.Seat("c", "r")};
  constexpr int32_t kSceneView = 5;
  // Sized once and never grown, since the room clients are given the addresses of the elements and
  // a reallocation would leave those dangling.
  std::vector<RecordingView> sceneViews(clients.size());
  int32_t view = kSceneView;
  if (change.sceneView) {
    for (size_t i = 0; i < clients.size(); ++i) clients[i]->room.RegisterView(view, &sceneViews[i]);
  } else {
    view = clients[0]->room.Instantiate("Lever", {}, kIdentity);
    h.Run(200);
  }
  // Hides where a client's copy lives, so the rest of the test is the same for scene views and
  // instantiated objects.
  auto viewOn = [&](size_t i) -> RecordingView& {
    return change.sceneView ? sceneViews[i] : clients[i]->View(view);
  };
  for (size_t i = 0; i < clients.size(); ++i)
    viewOn(i).outgoing = Value(clients[i]->room.LocalActor());
  // About 80 updates at ten a second. A receiver that still measured the next controller against
  // that count would drop its first updates as old, and the 500 ms below would be too short to
  // catch up.
  h.Run(8000);  // long enough for the first controller's sequence to run far ahead
  ASSERT_EQ(viewOn(2).received.back(), 1);

  // Marks where each list stood before the change, so earlier values are not searched.
  std::vector<size_t> before;
  for (size_t i = 0; i < clients.size(); ++i) before.push_back(viewOn(i).received.size());
  change.change(*clients[0], view);
  h.Run(500);  // five serialization ticks
  ASSERT_TRUE(clients[change.newController - 1]->room.IsMine(view));
  for (size_t i = 0; i < clients.size(); ++i) {
    TestClient& c = *clients[i];
    // Skips the client that has left in the disconnect case, and the new controller, which does
    // not receive its own stream.
    if (!c.room.InRoom() || c.room.LocalActor() == change.newController) continue;
    SCOPED_TRACE(c.room.nickname());
    const std::vector<int>& seen = viewOn(i).received;
    auto fromNew = std::count(seen.begin() + before[i], seen.end(), change.newController);
    // Three of five possible ticks, which leaves some time for the change itself to travel.
    ASSERT_GE(fromNew, 3);
    // Updates of the old controller may still arrive before the first new one, but not after it:
    // 1, 1, 2, 2 passes and 1, 2, 1, 2 fails.
    auto firstNew = std::find(seen.begin() + before[i], seen.end(), change.newController);
    EXPECT_TRUE(
        std::all_of(firstNew, seen.end(), [&](int v) { return v == change.newController; }));
  }
  if (change.sceneView) {
    for (size_t i = 0; i < clients.size(); ++i)
      clients[i]->room.UnregisterView(view, &sceneViews[i]);
  }
}

// The first two cases move control through the master role, the third gives a scene view to a
// client that is not master, and the last moves an instantiated object. The names become part of
// the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamsAfterControlChange,
    ::testing::Values(
        ControlChange{"MasterHandsTheRoleOn", true, 2,
                      [](TestClient& a, int32_t) { a.room.SetMasterClient(2); }},
        ControlChange{"MasterLeaves", true, 2, [](TestClient& a, int32_t) { a.room.Disconnect(); }},
        ControlChange{"SceneViewHandedOver", true, 3,
                      [](TestClient& a, int32_t view) { a.room.TransferOwnership(view, 3); }},
        ControlChange{"OwnershipTransferred", false, 2,
                      [](TestClient& a, int32_t view) { a.room.TransferOwnership(view, 2); }}),
    [](const auto& info) { return info.param.name; });

// Streaming fills every send tick, so only a keep-alive of its own keeps the server answering.
TEST(Streams, ALoneStreamingClientStaysConnectedForAMinute) {
  // With the short timeout, the minute below spans 200 timeout periods, so even a brief silence
  // from the server would show.
  for (int64_t timeoutMs : {10000, 300}) {
    SCOPED_TRACE(timeoutMs);
    Harness h;
    TestClient& a = h.Seat("a", "r");
    a.room.SetTimeoutMs(timeoutMs);
    int32_t view = a.room.Instantiate("Player", {}, kIdentity);
    a.View(view).outgoing = Value(1);
    h.Run(60000);
    EXPECT_TRUE(a.room.InRoom());
    // InRoom tells only the state at the end; the event list also catches a disconnect along the
    // way.
    EXPECT_FALSE(std::any_of(a.recorder.events.begin(), a.recorder.events.end(),
                             [](const std::string& e) { return e.starts_with("disconnected"); }));
  }
}

TEST(Levels, MasterLoadsForEveryoneWithAutomaticSync) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  TestClient& c = h.Seat("c", "r");
  b.room.SetAutomaticallySyncScene(true);
  EXPECT_FALSE(b.room.LoadLevel(4));  // not the master
  // a has not turned sync on and loads through its own call, b follows because it has, and c keeps
  // -1.
  a.room.LoadLevel(4);
  h.Run(200);
  EXPECT_EQ(a.room.LoadedLevel(), 4);
  EXPECT_EQ(b.room.LoadedLevel(), 4);
  EXPECT_EQ(c.room.LoadedLevel(), -1);  // sync off
}

// The server forgets who took the scene's views when a level loads; so does every client, the
// loader included, and the master streams them again to everyone.
TEST(Levels, SceneViewsReturnToTheMasterOnEveryClient) {
  Harness h;
  std::vector<TestClient*> clients{&h.Seat("a", "r"), &h.Seat("b", "r"), &h.Seat("c", "r")};
  constexpr int32_t kSceneView = 5;
  std::vector<RecordingView> views(clients.size());
  for (size_t i = 0; i < clients.size(); ++i) {
    clients[i]->room.RegisterView(kSceneView, &views[i]);
    views[i].outgoing = Value(clients[i]->room.LocalActor());
  }
  clients[0]->room.TransferOwnership(kSceneView, 2);
  h.Run(500);
  ASSERT_TRUE(clients[1]->room.IsMine(kSceneView));
  clients[0]->room.LoadLevel(1);
  // Lets updates already under way from actor 2 arrive before the lists are measured.
  h.Run(200);
  std::vector<size_t> before;
  for (RecordingView& v : views) before.push_back(v.received.size());
  h.Run(500);
  for (size_t i = 0; i < clients.size(); ++i) {
    SCOPED_TRACE(clients[i]->room.nickname());
    EXPECT_EQ(clients[i]->room.Controller(kSceneView), 1);
    // Owner 0 with controller 1 means that nobody holds the view and control falls back to the
    // master.
    EXPECT_EQ(clients[i]->room.ViewOwner(kSceneView), 0);
    if (i == 0) continue;
    const std::vector<int>& seen = views[i].received;
    ASSERT_GE(seen.size(), before[i] + 3);
    EXPECT_EQ(seen.back(), 1);
  }
  for (size_t i = 0; i < clients.size(); ++i)
    clients[i]->room.UnregisterView(kSceneView, &views[i]);
}

// A call for a view no client has (every scene id exists on the server) is logged once per
// sender and view, however often it comes.
TEST(RemoteCalls, ACallForAViewThatIsNotHereIsLoggedOncePerSenderAndView) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  TestClient& c = h.Seat("c", "r");
  log::Capture capture;
  for (int i = 0; i < 100; ++i) {
    // The method name changes with each call, so a log limit that also looked at the name would
    // print far more than one line for b.
    b.room.Rpc(77, fmt::format("Spam{}", i), RpcTarget::Others);
    c.room.Rpc(77, "Spam", RpcTarget::Others);
    h.Run(10);
  }
  // A sender already logged, but for a new view, so both receivers log once more.
  b.room.Rpc(78, "Spam", RpcTarget::Others);
  h.Run(200);
  // a: b on 77, c on 77, b on 78; b: c on 77; c: b on 77, b on 78.
  EXPECT_EQ(capture.Count("which has no network view here"), 6u);
  EXPECT_TRUE(a.room.InRoom());
}

TEST(Traffic, AnEightPlayerRoomStaysUnderFiveHundredDatagramsASecond) {
  Harness h;
  std::vector<TestClient*> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(&h.Seat(fmt::format("p{}", i), "r"));
  std::vector<int32_t> views;
  for (TestClient* c : clients) views.push_back(c->room.Instantiate("Player", {}, kIdentity));
  h.Run(1000);
  for (size_t i = 0; i < clients.size(); ++i) clients[i]->View(views[i]).outgoing = Value(1);
  // Taken after a second of settling, so that joining and spawning do not count towards the rate.
  engine::net::SimStats before = h.service.network().stats();
  // 20 calls a second from each client (one per 50 ms send tick), streams at 10 a second.
  for (int tick = 0; tick < 100; ++tick) {
    for (size_t i = 0; i < clients.size(); ++i) {
      clients[i]->room.Rpc(views[i], "Step", RpcTarget::Others, {Value(tick)});
    }
    h.Run(50);
  }
  engine::net::SimStats after = h.service.network().stats();
  // 100 ticks of 50 ms are 5 seconds. Relaying each call in its own datagram would cost 160 up and
  // 1120 down a second; one datagram per client, tick and direction makes 320.
  uint64_t perSecond = (after.datagramsToServer - before.datagramsToServer +
                        after.datagramsToClients - before.datagramsToClients) /
                       5;
  EXPECT_LT(perSecond, 500u);
  // Shows that the low count was not reached by losing calls: all 100 from the first client
  // arrived.
  EXPECT_EQ(clients[1]->View(views[0]).calls.size(), 100u);
}

// The network counts what each client's link carries as the transports hand it over: the links
// add up to the whole, and the one client that streams sends more than the quiet ones, whose
// down links carry its stream.
TEST(Traffic, TheNetworkCountsTheBytesOfEachClientsLink) {
  Harness h(3, testsupport::RoughLink());
  std::vector<TestClient*> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(&h.Seat(fmt::format("p{}", i), "r"));
  const int32_t view = clients[0]->room.Instantiate("Player", {}, kIdentity);
  h.Run(1000);
  clients[0]->View(view).outgoing = Value(std::string(100, 'x'));
  const std::vector<engine::net::SimStats> before = h.service.network().ClientStats();
  h.Run(5000);
  const std::vector<engine::net::SimStats> after = h.service.network().ClientStats();
  ASSERT_EQ(after.size(), 3u);
  engine::net::SimStats sum;
  // Sums the totals since the start, not the differences. No Run may come between reading the
  // links and reading the whole, or the two would not match.
  for (const auto& link : after) {
    sum.datagramsToServer += link.datagramsToServer;
    sum.datagramsToClients += link.datagramsToClients;
    sum.bytesToServer += link.bytesToServer;
    sum.bytesToClients += link.bytesToClients;
  }
  const engine::net::SimStats& total = h.service.network().stats();
  EXPECT_EQ(sum.datagramsToServer, total.datagramsToServer);
  EXPECT_EQ(sum.datagramsToClients, total.datagramsToClients);
  EXPECT_EQ(sum.bytesToServer, total.bytesToServer);
  EXPECT_EQ(sum.bytesToClients, total.bytesToClients);
  // Differences over the five seconds, which leave out the joining traffic. The index relies on
  // the links being listed in the order the clients were seated.
  auto up = [&](size_t i) { return after[i].bytesToServer - before[i].bytesToServer; };
  auto down = [&](size_t i) { return after[i].bytesToClients - before[i].bytesToClients; };
  // Ten updates a second for five seconds, each over a hundred bytes; the rough link loses some
  // on the way to the server, before they are relayed.
  EXPECT_GT(up(0), 50 * 100u);
  for (size_t quiet : {1u, 2u}) {
    EXPECT_GT(up(0), up(quiet) + 50 * 100u);
    EXPECT_GT(down(quiet), down(0) + 30 * 100u);
  }
}

}  // namespace
}  // namespace cumbre::test
