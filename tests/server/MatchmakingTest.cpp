// Lobby, matchmaking and the failures of joining and creating.
#include <gtest/gtest.h>

#include <functional>

#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

// Sets four fields and leaves the rest of RoomOptions, such as lobbyKeys, at its defaults. Since
// `open` comes before `visible`, a hidden room has to spell out both: Options(4, {}, true, false)
// is open but not listed.
RoomOptions Options(int maxPlayers, PropertyTable props = {}, bool open = true,
                    bool visible = true) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.properties = std::move(props);
  o.open = open;
  o.visible = visible;
  return o;
}

TEST(Matchmaking, RandomJoinFillsTheFullestOpenMatchingRoom) {
  Harness h;
  TestClient& a = h.Add("a");
  TestClient& b = h.Add("b");
  TestClient& c = h.Add("c");
  TestClient& d = h.Add("d");
  TestClient& e = h.Add("e");
  h.Run(200);
  a.room.CreateRoom("small", Options(4, {{"MAP", 3}}));
  b.room.CreateRoom("big", Options(4, {{"MAP", 3}}));
  c.room.CreateRoom("other-map", Options(4, {{"MAP", 5}}));
  h.Run(200);
  // Each creator sits in its own room, so "small" and "big" both hold one player until this join
  // makes "big" 2 of 4. Without it the two matching rooms would tie, and e's random join would
  // prove nothing about fullness.
  d.room.JoinRoom("big");
  h.Run(200);
  e.room.JoinRandomOrCreate({{"MAP", 3}}, Options(4));
  h.Run(200);
  ASSERT_TRUE(e.room.InRoom());
  EXPECT_EQ(e.room.Room().name, "big");
  // The three are b, who created the room, then d and e.
  EXPECT_EQ(e.room.Players().size(), 3u);
  EXPECT_FALSE(e.recorder.Has("created room"));
}

TEST(Matchmaking, RandomJoinSkipsClosedHiddenAndFullRoomsAndCreatesOne) {
  Harness h;
  TestClient& a = h.Add("a");
  TestClient& b = h.Add("b");
  TestClient& c = h.Add("c");
  TestClient& d = h.Add("d");
  h.Run(200);
  a.room.CreateRoom("closed", Options(4, {}, false));
  b.room.CreateRoom("hidden", Options(4, {}, true, false));
  // The creator takes the only seat, so the room is full with no second client.
  c.room.CreateRoom("full", Options(1));
  h.Run(200);
  // No properties are expected, so the three rooms can be passed over only for being closed,
  // hidden or full. G=0 marks the room that d's own options create.
  d.room.JoinRandomOrCreate({}, Options(4, {{"G", 0}}));
  h.Run(200);
  ASSERT_TRUE(d.room.InRoom());
  EXPECT_TRUE(d.recorder.Has("created room"));
  EXPECT_TRUE(d.room.IsMasterClient());
  EXPECT_EQ(d.room.Room().properties.at("G"), Value(0));
  EXPECT_NE(d.room.Room().name, "closed");
}

TEST(Matchmaking, JoinRandomWithoutCreateFailsWhenNothingMatches) {
  Harness h;
  TestClient& a = h.Add("a");
  h.Run(200);
  a.room.JoinRandom({{"MAP", 9}});
  h.Run(200);
  EXPECT_FALSE(a.room.InRoom());
  EXPECT_TRUE(a.recorder.Has("join random failed 5 no open room matches the expected properties"));
  // A failed random join costs only the request: the client stays connected and could ask again.
  EXPECT_EQ(a.room.state(), ClientState::Connected);
}

// One case: a room "r" is created with `options`, `seated` more players join it, and then a late
// client asks for `target` and must be told `expected`.
struct JoinFailure {
  const char* name;
  RoomOptions options;
  int seated;  // players already in the room besides its creator
  const char* target;
  const char* expected;
};

class JoinByName : public ::testing::TestWithParam<JoinFailure> {};

TEST_P(JoinByName, FailsWithCodeAndMessage) {
  const JoinFailure& c = GetParam();
  Harness h;
  TestClient& owner = h.Add("owner");
  h.Run(200);
  owner.room.CreateRoom("r", c.options);
  h.Run(200);
  // Each extra player gets time to connect and then to join before the next one is added. In the
  // "full" case the owner and one extra fill the 2 seats, so the late client finds none.
  for (int i = 0; i < c.seated; ++i) {
    TestClient& extra = h.Add(fmt::format("x{}", i));
    h.Run(200);
    extra.room.JoinRoom("r");
    h.Run(200);
  }
  TestClient& late = h.Add("late");
  h.Run(200);
  late.room.JoinRoom(c.target);
  h.Run(200);
  EXPECT_FALSE(late.room.InRoom());
  EXPECT_TRUE(late.recorder.Has(c.expected)) << late.recorder.events.back();
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Failures, JoinByName,
                         ::testing::Values(JoinFailure{"missing", Options(4), 0, "nope",
                                                       "join failed 1 no room named \"nope\""},
                                           JoinFailure{"full", Options(2), 1, "r",
                                                       "join failed 2 room \"r\" is full"},
                                           JoinFailure{"closed", Options(4, {}, false), 0, "r",
                                                       "join failed 3 room \"r\" is closed"}),
                         [](const auto& info) { return info.param.name; });

TEST(Matchmaking, CreatingATakenNameFails) {
  Harness h;
  TestClient& a = h.Add("a");
  TestClient& b = h.Add("b");
  h.Run(200);
  a.room.CreateRoom("same", Options(4));
  // The first create must be settled before b asks, so that it is surely b that finds the name
  // taken.
  h.Run(200);
  b.room.CreateRoom("same", Options(4));
  h.Run(200);
  EXPECT_FALSE(b.room.InRoom());
  EXPECT_TRUE(b.recorder.Has("create failed 4 a room named \"same\" already exists"));
}

// What a client asked for, and the failure it is told, under that name.
struct RequestFailure {
  const char* name;
  // A callable rather than a room name, so that one table can hold both CreateRoom and
  // JoinRandomOrCreate requests.
  std::function<void(RoomClient&)> ask;
  const char* expected;  // the start of the last callback
  // GoogleTest prints the parameter of a test; without this it would fall back to dumping the
  // bytes of the struct.
  friend void PrintTo(const RequestFailure& c, std::ostream* os) { *os << c.name; }
};

class RoomRequests : public ::testing::TestWithParam<RequestFailure> {};

TEST_P(RoomRequests, FailUnderTheOperationAsked) {
  Harness h;
  TestClient& a = h.Add("a");
  h.RunUntil([&] { return a.room.IsConnected(); });
  GetParam().ask(a.room);
  h.Run(200);
  EXPECT_FALSE(a.room.InRoom());
  // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
  ASSERT_FALSE(a.recorder.events.empty());
  // rfind with position 0 can match only at the start, so this is a prefix test: the rest of the
  // message may change without breaking the case.
  EXPECT_EQ(a.recorder.events.back().rfind(GetParam().expected, 0), 0u) << a.recorder.events.back();
  // A refused request must leave no room behind on the server either.
  EXPECT_EQ(h.service.server().rooms().roomCount(), 0u);
}

// The names fail for a control character, a bidirectional override or a lone 0xE9 byte, which is
// not valid UTF-8. The last two cases ask through JoinRandomOrCreate, so a fault in the room to be
// created is still reported as a failed random join.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomRequests,
    ::testing::Values(
        RequestFailure{"NameWithANewline",
                       [](RoomClient& c) { c.CreateRoom("two\nlines", Options(4)); },
                       "create failed 6 the room name"},
        RequestFailure{"NameWithAnEscape",
                       [](RoomClient& c) { c.CreateRoom("red\x1b[31m", Options(4)); },
                       "create failed 6 the room name"},
        RequestFailure{"NameWithABidiOverride",
                       [](RoomClient& c) { c.CreateRoom("abc\u202Edef", Options(4)); },
                       "create failed 6 the room name"},
        RequestFailure{"NameNotUtf8", [](RoomClient& c) { c.CreateRoom("caf\xe9", Options(4)); },
                       "create failed 6 the room name"},
        RequestFailure{"RandomOrCreateWithBadOptions",
                       [](RoomClient& c) { c.JoinRandomOrCreate({}, Options(300)); },
                       "join random failed 6 maximum players 300"},
        RequestFailure{"RandomOrCreateWithABadName",
                       [](RoomClient& c) { c.JoinRandomOrCreate({}, Options(4), "a\tb"); },
                       "join random failed 6 the room name"}),
    [](const auto& info) { return info.param.name; });

TEST(Matchmaking, ANameTakenUnderRandomOrCreateFailsAsJoinRandom) {
  Harness h;
  TestClient& a = h.Add("a");
  TestClient& b = h.Add("b");
  h.Run(200);
  a.room.CreateRoom("same", Options(4, {}, false));  // closed, so b's random join finds nothing
  h.Run(200);
  // With the only room closed, the request falls through to creating "same", which a already
  // holds. The code is 4, as for a plain create, but the failure carries the name of the operation
  // b called.
  b.room.JoinRandomOrCreate({}, Options(4), "same");
  h.Run(200);
  EXPECT_FALSE(b.room.InRoom());
  EXPECT_TRUE(b.recorder.Has("join random failed 4 a room named \"same\" already exists"));
}

TEST(Matchmaking, MaximumZeroMeansNoLimitOfItsOwn) {
  Harness h;
  // p0 brings the limit of 0 and the loop seats p1 to p5 in the same room, so each client should
  // count 1 + 5 = 6 players.
  h.Seat("p0", "open-ended", Options(0));
  for (int i = 1; i < 6; ++i) h.Seat(fmt::format("p{}", i), "open-ended");
  for (auto& c : h.clients) EXPECT_EQ(c->room.Players().size(), 6u);
}

TEST(Matchmaking, RegionsAndVersionsKeepApart) {
  Harness h;
  TestClient& us = h.Add("us", "us");
  TestClient& eu = h.Add("eu", "eu");
  h.Run(200);
  us.room.CreateRoom("r", Options(4));
  h.Run(200);
  // The room exists under this very name, but in the other region, so the join must not reach it.
  eu.room.JoinRoom("r");
  h.Run(200);
  EXPECT_FALSE(eu.room.InRoom());
}

TEST(Lobby, ListsVisibleRoomsWithListedPropertiesAndCounts) {
  Harness h;
  TestClient& watcher = h.Add("watcher");
  TestClient& a = h.Add("a");
  TestClient& b = h.Add("b");
  h.Run(200);
  watcher.room.JoinLobby();
  h.Run(200);
  EXPECT_TRUE(watcher.room.InLobby());
  EXPECT_TRUE(watcher.recorder.Has("joined lobby"));
  RoomOptions listed = Options(4, {{"MAP", 3}, {"secret", 1}});
  // Only keys named here reach the lobby: "MAP" is listed, while "secret" must be absent from the
  // RoomInfo compared below.
  listed.lobbyKeys = {"MAP"};
  a.room.CreateRoom("shown", listed);
  b.room.CreateRoom("hidden", Options(4, {}, true, false));
  h.Run(200);
  ASSERT_EQ(watcher.room.RoomList().size(), 1u);
  const RoomInfo& info = watcher.room.RoomList()[0];
  EXPECT_EQ(info, (RoomInfo{"shown", 1, 4, true, true, {{"MAP", 3}}}));
  // The totals cover more than the list: the three players include the watcher, who is in no room,
  // and the two rooms include the hidden one.
  EXPECT_EQ(watcher.room.PlayersOnService(), 3);
  EXPECT_EQ(watcher.room.RoomCount(), 2);
}

TEST(Lobby, LeavingARoomReturnsToTheMasterServer) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  // Drops the events of connecting and joining, so the exact comparison below sees only what
  // leaving causes, and in which order.
  a.recorder.events.clear();
  a.room.LeaveRoom();
  h.Run(200);
  EXPECT_EQ(a.recorder.events, (std::vector<std::string>{"left room", "connected"}));
  // a was the only player, so the room went away with it and its old name is no longer found.
  a.room.JoinRoom("r");
  h.Run(200);
  EXPECT_TRUE(a.recorder.Has("join failed 1 no room named \"r\""));
}

}  // namespace
}  // namespace cumbre::test
