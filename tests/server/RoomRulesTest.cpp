// Actor numbers, the master client, and who may write which properties.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/Limits.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

// Checks how a room hands out actor numbers, who becomes master client, and who may change
// properties or close the room. Clients are seated, one of them acts, and after Run the player
// lists, properties and recorded events of several clients are compared, since they must agree. A
// forbidden action shows either as a false return at once or, after Run, as a captured log line
// with nothing changed.
TEST(Room, ActorsInJoinOrderAndTheSameListEverywhere) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  TestClient& c = h.Seat("c", "r");
  for (TestClient* x : {&a, &b, &c}) {
    ASSERT_EQ(x->room.Players().size(), 3u);
    EXPECT_EQ(x->room.Players()[0].nickname, "a");
    EXPECT_EQ(x->room.Players()[1].actor, 2);
    EXPECT_EQ(x->room.Players()[2].nickname, "c");
    EXPECT_EQ(x->room.MasterClient()->actor, 1);
  }
  EXPECT_EQ(c.room.LocalPlayer()->actor, 3);
  EXPECT_TRUE(a.recorder.Has("entered 3"));
}

TEST(Room, ActorNumbersEndWhereViewIdsStillFitAndFreeOnesAreReused) {
  server::ServerConfig config;
  // Starts two below the end of the range, so a and b use up the last two numbers and the third
  // join has to look for a free one.
  config.firstActor = kMaxActor - 1;
  Harness h(1, {}, config);
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  ASSERT_EQ(b.room.LocalActor(), kMaxActor);
  int32_t last = h.Spawn(b, "Player");
  // The first object of an actor has the id actor times kViewsPerActor plus 1, so the highest
  // actor gives the highest block of ids.
  EXPECT_EQ(last, kMaxActor * kViewsPerActor + 1);
  EXPECT_EQ(a.objects, (std::vector<std::string>{fmt::format("+{} Player", last)}));

  TestClient& c = h.Seat("c", "r");  // every number up to the end is out: the lowest free one
  EXPECT_EQ(c.room.LocalActor(), 1);
  int32_t first = h.Spawn(c, "Player");
  EXPECT_EQ(first, kViewsPerActor + 1);
  EXPECT_EQ(b.objects.back(), fmt::format("+{} Player", first));
  a.room.LeaveRoom();
  h.Run(200);
  TestClient& d = h.Seat("d", "r");
  // The lowest free number is 2, although a has just given back kMaxActor - 1.
  EXPECT_EQ(d.room.LocalActor(), 2);
  c.room.TransferOwnership(first, 2);  // c's object outlives c: its number stays taken
  h.Run(200);
  // The object still carries an id from the block of actor 1. Giving 1 to the next player could
  // produce the same id twice, so e gets 3.
  c.room.LeaveRoom();
  h.Run(200);
  TestClient& e = h.Seat("e", "r");
  EXPECT_EQ(e.room.LocalActor(), 3);
  for (TestClient* x : {&b, &d, &e}) EXPECT_EQ(x->room.Players().size(), 3u);
}

TEST(Room, MasterLeavingPassesToTheLowestActorInTheDefinedOrder) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  TestClient& c = h.Seat("c", "r");
  int32_t aView = h.Spawn(a, "Player");
  // What the new master sees as it runs "player left": it is already master, the leaver's
  // object is gone and the leaver is off the list.
  struct Probe : RoomCallbacks {
    RoomClient* room = nullptr;
    std::vector<std::string>* objects = nullptr;
    std::string seen;
    void OnPlayerLeftRoom(const Player& p) override {
      // Calling back() needs a non-empty list, which holds because b has already recorded the
      // spawn of a's object.
      seen = fmt::format("left {} master={} players={} last={}", p.actor, room->IsMasterClient(),
                         room->Players().size(), objects->back());
    }
  } probe;
  // Both pointers are set before the probe is registered, because the callback dereferences them.
  probe.room = &b.room;
  probe.objects = &b.objects;
  b.room.AddCallbackTarget(&probe);
  // Drops the events of seating, so the comparison below can demand the exact list.
  b.recorder.events.clear();
  c.recorder.events.clear();
  a.room.Disconnect();
  h.Run(200);
  for (TestClient* x : {&b, &c}) {
    // The exact order matters: the new master is announced before the departure, so a handler for
    // the departure can already act as master.
    EXPECT_EQ(x->recorder.events, (std::vector<std::string>{"master 2", "left 1"}));
    EXPECT_EQ(x->objects.back(), fmt::format("-{}", aView));
  }
  EXPECT_EQ(probe.seen, fmt::format("left 1 master=true players=2 last=-{}", aView));
  EXPECT_TRUE(b.room.IsMasterClient());
  EXPECT_FALSE(c.room.IsMasterClient());
  // The probe is destroyed before the harness, so it has to be taken off the callback list first.
  b.room.RemoveCallbackTarget(&probe);
}

TEST(Room, ExplicitMasterSwitch) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  EXPECT_FALSE(b.room.SetMasterClient(1));  // only the master hands it on
  a.room.SetMasterClient(2);
  h.Run(200);
  EXPECT_TRUE(b.room.IsMasterClient());
  EXPECT_TRUE(a.recorder.Has("master 2"));
  EXPECT_TRUE(b.recorder.Has("master 2"));
}

TEST(Properties, ChangesCarryOnlyTheChangedKeys) {
  Harness h;
  RoomOptions options;
  // Two keys, of which one is changed later: the event must name G alone, while R keeps its value
  // on both clients.
  options.properties = {{"G", 0}, {"R", 1}};
  TestClient& a = h.Seat("a", "r", options);
  TestClient& b = h.Seat("b", "r");
  EXPECT_EQ(b.room.Room().properties.at("R"), Value(1));
  a.room.SetRoomProperties({{"G", 1}});
  b.room.SetLocalPlayerProperties({{"Status", 1}, {"Time", 93}});
  h.Run(200);
  // The writer is checked like the other client, since it gets the same events for its own change.
  for (TestClient* x : {&a, &b}) {
    EXPECT_TRUE(x->recorder.Has("room props G=1"));
    EXPECT_TRUE(x->recorder.Has("player 2 props Status=1,Time=93"));
    EXPECT_EQ(x->room.Room().properties.at("G"), Value(1));
    EXPECT_EQ(x->room.Room().properties.at("R"), Value(1));
    EXPECT_EQ(x->room.GetPlayer(2)->properties.at("Time"), Value(93));
  }
}

struct ForbiddenWrite {
  const char* name;
  bool roomProperty;  // else the first player's "Status", written by the second
  // Part of the log line that gives the reason for the refusal.
  const char* logged;
};

class PropertyRules : public ::testing::TestWithParam<ForbiddenWrite> {};

// Clears the seating events, makes one forbidden write as b, and expects a logged reason, no event
// on either client, and the old values on both, the writer included.
TEST_P(PropertyRules, AreRefusedLoggedAndChangeNothing) {
  Harness h;
  RoomOptions options;
  options.properties = {{"G", 0}};
  TestClient& a = h.Seat("a", "r", options);
  TestClient& b = h.Seat("b", "r");
  log::Capture capture;
  a.recorder.events.clear();
  b.recorder.events.clear();
  if (GetParam().roomProperty) {
    b.room.SetRoomProperties({{"G", 1}});
  } else {
    b.room.SetPlayerProperties(1, {{"Status", 1}});
  }
  h.Run(200);
  EXPECT_TRUE(capture.Contains(GetParam().logged));
  EXPECT_TRUE(a.recorder.events.empty());
  EXPECT_TRUE(b.recorder.events.empty());
  for (TestClient* x : {&a, &b}) {
    EXPECT_EQ(x->room.Room().properties.at("G"), Value(0));
    EXPECT_TRUE(x->room.GetPlayer(1)->properties.empty());
  }
}

// One case per rule: a player who is not master writes a room property, and a player writes a
// property of someone else.
INSTANTIATE_TEST_SUITE_P(
    Refused, PropertyRules,
    ::testing::Values(ForbiddenWrite{"NonMasterWritesG", true,
                                     "only the master client writes room properties"},
                      ForbiddenWrite{"PlayerWritesAnothersStatus", false,
                                     "a player writes only its own properties, not actor 1's"}),
    [](const auto& info) { return info.param.name; });

TEST(Properties, OnlyTheMasterOpensAndClosesTheRoom) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  EXPECT_FALSE(b.room.SetRoomOpen(false));
  a.room.SetRoomOpen(false);
  h.Run(200);
  EXPECT_FALSE(b.room.Room().open);
  // Added without a seat, because the join is made by hand and has to fail.
  TestClient& c = h.Add("c");
  h.Run(200);
  c.room.JoinRoom("r");
  h.Run(200);
  EXPECT_TRUE(c.recorder.Has("join failed 3 room \"r\" is closed"));
}

}  // namespace
}  // namespace cumbre::test
