// What one client can make the server keep, and what the server sends staying within what its
// receivers accept: the late joiner's snapshot, each bound at its edge, and every message that
// grows on its way through the server.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/net/ChatClient.h"
#include "engine/net/Limits.h"
#include "tests/server/ChatLines.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

// A one-key table of exactly `bytes` encoded bytes.
PropertyTable TableOfBytes(size_t bytes) {
  // The key and the encoding's own bytes are expected to take at most 8, so for 1000 the lengths
  // 992 to 1000 are tried. The condition keeps the unsigned subtraction from wrapping for tiny
  // sizes.
  for (size_t length = bytes > 8 ? bytes - 8 : 0; length <= bytes; ++length) {
    PropertyTable table{{"k", Value(std::string(length, 'x'))}};
    if (EncodedSize(table) == bytes) return table;
  }
  // Marks the test as failed without stopping it, so the caller carries on with an empty table.
  ADD_FAILURE() << "no one-key table of " << bytes << " bytes";
  return {};
}

// Strings in a list that make `sizeOf(list)` exactly `target` bytes.
ValueList PaddedTo(size_t target, const std::function<size_t(const ValueList&)>& sizeOf) {
  // Strings of 1,000 characters bring the list to within 1,200 bytes of the target, then the loop
  // below grows a last string one character at a time until the size matches.
  ValueList data;
  while (sizeOf(data) + 1200 < target) data.push_back(Value(std::string(1000, 'x')));
  // One string may fall short of the remaining gap. It then stays at kMaxTextLength and a second
  // one makes up the rest.
  for (int extra = 0; extra < 2; ++extra) {
    data.push_back(Value(""));
    for (size_t n = 0; n <= kMaxTextLength; ++n) {
      data.back() = Value(std::string(n, 'x'));
      if (sizeOf(data) == target) return data;
    }
  }
  ADD_FAILURE() << "no padding of " << target << " bytes";
  return data;
}

// Properties of `keys` keys of 1,000 characters.
PropertyTable Large(const std::string& prefix, int keys) {
  PropertyTable table;
  for (int i = 0; i < keys; ++i) {
    // Each key repeats its own letter, so values swapped between neighbouring keys would show. The
    // result depends only on the arguments, which lets tests call this again for the expected
    // table.
    table[fmt::format("{}{:02}", prefix, i)] = Value(std::string(1000, 'a' + i % 26));
  }
  return table;
}

// The base holding the lines is built before `client`, so `*this` can already be handed over as
// the listener, and it outlives the client on destruction.
struct ChatUser : ChatLines {
  explicit ChatUser(server::InProcessService& service) : client(service.CreateClient(), *this) {}
  ChatClient client;
};

// Chat users beside the harness's room clients, stepped with them.
struct ChatRoom {
  explicit ChatRoom(Harness& h) : h(h) {}
  ChatUser& Add(const std::string& user) {
    users.push_back(std::make_unique<ChatUser>(h.service));
    users.back()->client.Connect({"us", "app", "1", user});
    Run();
    return *users.back();
  }
  void Run(int64_t ms = 200) {
    // Chat users are serviced first, then the harness services its room clients and advances the
    // shared network by one frame. Calling `h.Run` directly would move time on without servicing
    // the chat users.
    for (int64_t t = 0; t < ms; t += 10) {
      for (auto& u : users) u->client.Service();
      h.Run(10);
    }
  }
  Harness& h;
  std::vector<std::unique_ptr<ChatUser>> users;
};

TEST(LateJoiner, EntersARoomWhosePropertiesFarOutgrowADatagram) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  a.room.SetRoomProperties(Large("room", 15));
  a.room.SetLocalPlayerProperties(Large("a", 15));
  b.room.SetLocalPlayerProperties(Large("b", 15));
  h.Run(300);
  // Makes sure the large tables were accepted, so that a failure further down points at the
  // joiner's snapshot.
  ASSERT_EQ(a.room.Room().properties.size(), 15u);

  // Joins after the tables are set, so it can know them only from what the server sends a
  // newcomer: three tables of 15,000 characters of values, its own being empty.
  TestClient& c = h.Seat("c", "r");
  ASSERT_TRUE(c.room.InRoom());
  EXPECT_EQ(c.room.Room().properties, Large("room", 15));
  ASSERT_EQ(c.room.Players().size(), 3u);
  EXPECT_EQ(c.room.GetPlayer(1)->properties, Large("a", 15));
  EXPECT_EQ(c.room.GetPlayer(2)->properties, Large("b", 15));
  EXPECT_TRUE(a.recorder.Has("entered 3"));
  EXPECT_TRUE(b.recorder.Has("entered 3"));
}

// A table of exactly `bytes` encoded bytes, in keys of up to 1,000 characters.
PropertyTable TableOfExactly(size_t bytes) {
  PropertyTable table;
  // Stops with at most 2,100 bytes to go, which is left to up to two more keys whose values grow
  // by one character at a time.
  while (EncodedSize(table) + 2100 < bytes) {
    table[fmt::format("k{:02}", table.size())] = Value(std::string(1000, 'x'));
  }
  for (int extra = 0; extra < 2; ++extra) {
    // Named once, outside the inner loop: the first assignment adds the key and changes
    // `table.size()`, so naming it inside would add a new key on each pass.
    std::string key = fmt::format("k{:02}", table.size());
    for (size_t n = 0; n <= kMaxTextLength; ++n) {
      table[key] = Value(std::string(n, 'y'));
      if (EncodedSize(table) == bytes) return table;
    }
  }
  ADD_FAILURE() << "no table of " << bytes << " bytes";
  return table;
}

// The room's table and its first player's, both at the limit, with the longest names: the
// snapshot's first message cannot hold the player beside the room, and still reaches the joiner.
TEST(LateJoiner, EntersWhenTheRoomAndItsFirstPlayerAreBothAtThePropertyLimit) {
  // Runs at the default limit and at the highest one the setting allows, each on a fresh server.
  for (size_t limit :
       {server::Limits{}.propertyTableBytes, server::kMaxPropertyTableBytesSetting}) {
    SCOPED_TRACE(limit);
    server::ServerConfig config;
    config.limits.propertyTableBytes = limit;
    Harness h(1, {}, config);
    log::Capture log;
    const std::string room(kMaxNameLength, 'r');
    TestClient& a = h.Seat(std::string(kMaxNameLength, 'a'), room);
    a.room.SetRoomProperties(TableOfExactly(limit));
    a.room.SetLocalPlayerProperties(TableOfExactly(limit));
    h.Run(300);
    ASSERT_EQ(a.room.Room().properties, TableOfExactly(limit));
    ASSERT_EQ(a.room.LocalPlayer()->properties, TableOfExactly(limit));

    TestClient& b = h.Seat(std::string(kMaxNameLength, 'b'), room);
    ASSERT_TRUE(b.room.InRoom());
    EXPECT_EQ(b.room.Room().properties, TableOfExactly(limit));
    ASSERT_EQ(b.room.Players().size(), 2u);
    EXPECT_EQ(b.room.GetPlayer(1)->properties, TableOfExactly(limit));
    EXPECT_TRUE(a.recorder.Has("entered 2"));
    // The joiner's tables alone would not show a message that was built too large and dropped, so
    // the log is checked as well.
    EXPECT_FALSE(log.Contains("over the datagram limit"));
    // A table one byte over is refused, so nothing larger ever reaches a snapshot.
    a.room.SetLocalPlayerProperties(TableOfExactly(limit + 1));
    h.Run(300);
    // The refused update leaves the former table whole, not partly overwritten.
    EXPECT_EQ(a.room.LocalPlayer()->properties, TableOfExactly(limit));
  }
}

// One bound: `run` does what takes `n` of its units (bytes or count) and says whether the
// server kept the last one.
struct Bound {
  const char* name;
  // Both the value `set` stores in the server's limits and the largest `n` that `run` must still
  // get accepted.
  size_t limit;
  std::function<void(server::Limits&, size_t)> set;
  std::function<bool(Harness&, size_t n)> run;
};

// With `alternate`, a sends the odd calls and b the even ones, so five calls split three and two
// and it is the room's total that overflows. Without it, a sends them all and meets the bound per
// player.
bool Buffered(Harness& h, size_t n, bool alternate) {
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  int32_t view = h.Spawn(a, "Lever");
  for (size_t i = 1; i <= n; ++i) {
    TestClient& sender = alternate && i % 2 == 0 ? b : a;
    sender.room.Rpc(view, fmt::format("C{}", i), RpcTarget::AllBufferedViaServer);
    // Gives each call two frames before the next, so calls from the two senders do not race and
    // the last one sent is the one over the limit.
    h.Run(20);
  }
  h.Run(200);
  // b was in the room from the start, so this counts live delivery: a call that cannot be buffered
  // is expected not to reach anyone, rather than to be delivered and forgotten.
  return b.View(view).calls.size() == n;
}

const std::vector<Bound>& Bounds() {
  static const std::vector<Bound> bounds{
      {"PlayerPropertyBytes", 1000, [](auto& l, size_t v) { l.propertyTableBytes = v; },
       [](Harness& h, size_t n) {
         TestClient& a = h.Seat("a", "r");
         a.room.SetLocalPlayerProperties(TableOfBytes(n));
         h.Run(200);
         return a.room.LocalPlayer()->properties.contains("k");
       }},
      {"RoomPropertyBytes", 1000, [](auto& l, size_t v) { l.propertyTableBytes = v; },
       [](Harness& h, size_t n) {
         TestClient& a = h.Seat("a", "r");
         a.room.SetRoomProperties(TableOfBytes(n));
         h.Run(200);
         return a.room.Room().properties.contains("k");
       }},
      {"ListedPropertyBytes", 300, [](auto& l, size_t v) { l.listedPropertyBytes = v; },
       [](Harness& h, size_t n) {
         RoomOptions options;
         // The key has to be named for the lobby when the room is created, or its bytes would not
         // count as listed. Only the listed limit is lowered, so the general table limit is not
         // what refuses 301 bytes.
         options.lobbyKeys = {"k"};
         TestClient& a = h.Seat("a", "r", options);
         a.room.SetRoomProperties(TableOfBytes(n));
         h.Run(200);
         return a.room.Room().properties.contains("k");
       }},
      {"BufferedCallsPerRoom", 4, [](auto& l, size_t v) { l.bufferedCallsPerRoom = v; },
       [](Harness& h, size_t n) { return Buffered(h, n, true); }},
      {"BufferedCallsPerPlayer", 3, [](auto& l, size_t v) { l.bufferedCallsPerPlayer = v; },
       [](Harness& h, size_t n) { return Buffered(h, n, false); }},
      {"ReplayBytesPerRoom",
       3 * EncodeMessage(msg::Instantiated{1001, 1, 1, "Box", {}, kIdentity, 0, {}}).size(),
       [](auto& l, size_t v) { l.replayBytesPerRoom = v; },
       [](Harness& h, size_t bytes) {
         TestClient& a = h.Seat("a", "r");
         TestClient& b = h.Seat("b", "r");
         // Must be the same message as in the limit above, which is three of these records.
         size_t record =
             EncodeMessage(msg::Instantiated{1001, 1, 1, "Box", {}, kIdentity, 0, {}}).size();
         // Rounds up to whole records: the limit itself gives three objects, and one byte more
         // gives four, the last of which does not fit.
         size_t n = (bytes + record - 1) / record;
         for (size_t i = 0; i < n; ++i) a.room.Instantiate("Box", {}, kIdentity);
         h.Run(200);
         return b.objects.size() == n;
       }},
      {"RoomsCreatedPerPeer", 2, [](auto& l, size_t v) { l.roomsCreatedPerPeer = v; },
       [](Harness& h, size_t n) {
         // Uses Add and not Seat, because Seat may create a room itself and so use up part of the
         // allowance being measured.
         TestClient& a = h.Add("a");
         h.RunUntil([&] { return a.room.IsConnected(); });
         for (size_t i = 1; i <= n; ++i) {
           if (a.room.InRoom()) a.room.LeaveRoom();
           // Lets the departure complete before the next creation is asked for.
           h.Run(100);
           a.room.CreateRoom(fmt::format("r{}", i), {});
           h.Run(200);
         }
         // Checks the name too, so being in an earlier room does not pass for having created the
         // last one.
         return a.room.InRoom() && a.room.Room().name == fmt::format("r{}", n);
       }},
      {"ChatChannelsPerUser", 2, [](auto& l, size_t v) { l.chatChannelsPerUser = v; },
       [](Harness& h, size_t n) {
         ChatRoom chat(h);
         ChatUser& ana = chat.Add("ana");
         for (size_t i = 1; i <= n; ++i) ana.client.Subscribe(fmt::format("c{}", i), 0);
         chat.Run();
         return ana.Has(fmt::format("subscribed c{}", n));
       }},
      // Each line is "ana" and a text of 7 characters: 10 bytes.
      {"ChatHistoryBytes", 30, [](auto& l, size_t v) { l.chatHistoryBytes = v; },
       [](Harness& h, size_t bytes) {
         ChatRoom chat(h);
         ChatUser& ana = chat.Add("ana");
         ana.client.Subscribe("c", 0);
         chat.Run();
         // Rounds up to whole lines: 30 bytes give three lines, 31 give four.
         size_t n = (bytes + 9) / 10;
         for (size_t i = 1; i <= n; ++i) ana.client.Publish("c", fmt::format("line {:02}", i));
         chat.Run();
         // ana stays subscribed meanwhile, which keeps the channel and its history alive until the
         // second user asks for it.
         ChatUser& late = chat.Add("late");
         late.client.Subscribe("c", 100);
         chat.Run();
         // Looks for the newest line, so the rule tested is that a line beyond the bound is left
         // out of the history, not that it pushes out the oldest.
         return late.Has(fmt::format("c ana: line {:02}", n));
       }},
  };
  return bounds;
}

// Builds a new server for each attempt, so nothing kept by one counts against the next. The limit
// has to be in the config before the harness is built from it.
bool Attempt(const Bound& bound, size_t n) {
  server::ServerConfig config;
  bound.set(config.limits, bound.limit);
  Harness h(1, {}, config);
  return bound.run(h, n);
}

TEST(Bounds, EachIsHonouredUpToItsLimitAndRefusedBeyond) {
  for (const Bound& bound : Bounds()) {
    SCOPED_TRACE(bound.name);
    EXPECT_TRUE(Attempt(bound, bound.limit)) << "refused at the limit";
    EXPECT_FALSE(Attempt(bound, bound.limit + 1)) << "kept beyond the limit";
  }
}

TEST(Bounds, AChatChannelGoesWithItsLastSubscriber) {
  Harness h;
  ChatRoom chat(h);
  ChatUser& ana = chat.Add("ana");
  ChatUser& bo = chat.Add("bo");
  ana.client.Subscribe("c", 0);
  bo.client.Subscribe("c", 0);
  chat.Run();
  ana.client.Publish("c", "hola");
  chat.Run();
  ana.client.Unsubscribe("c");
  chat.Run();
  // One of two subscribers has left, so the channel must remain. The second leaves by
  // disconnecting instead of unsubscribing, which covers both ways out, and the published line
  // must then be gone from the byte count too.
  EXPECT_EQ(h.service.server().chat().channelCount(), 1u);
  bo.client.Disconnect();
  chat.Run();
  EXPECT_EQ(h.service.server().chat().channelCount(), 0u);
  EXPECT_EQ(h.service.server().chat().historyBytes(), 0u);
}

// An instantiation or a stream update of `bytes` encoded bytes from a to b.
struct Relay {
  // Doubles as the test case's name, so it must be unique and hold only letters, digits or
  // underscores. A name starting with "Stream" selects the stream half of the test.
  const char* name;
  size_t bytes;
};

class RelayGrowth : public ::testing::TestWithParam<Relay> {};

TEST_P(RelayGrowth, IsDeliveredOrRefusedUpFront) {
  size_t bytes = GetParam().bytes;
  bool stream = std::string(GetParam().name).starts_with("Stream");
  log::Capture log;
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  // The id is part of the message being measured, so it is worked out before the object exists:
  // the first id in the actor's own range. The stream case asserts that Instantiate really returns
  // it.
  int32_t viewId = a.room.LocalActor() * kViewsPerActor + 1;
  bool sent = false;
  bool delivered = false;
  if (stream) {
    ValueList data = PaddedTo(bytes, [&](const ValueList& d) {
      // The list is wrapped as a single value because the recording view sends `outgoing` with one
      // SendNext.
      return EncodeMessage(msg::Stream{viewId, 1, {Value(d)}}).size();
    });
    ASSERT_EQ(a.room.Instantiate("Box", {}, kIdentity), viewId);
    h.Run(200);
    a.View(viewId).outgoing = Value(data);
    h.Run(300);
    // A stream has no return value to tell of a refusal, so the client's log line stands in for
    // it. Instantiate reports one by returning 0.
    sent = !log.Contains("Stream not sent");
    delivered = !b.View(viewId).received.empty();
  } else {
    ValueList data = PaddedTo(bytes, [&](const ValueList& d) {
      return EncodeMessage(msg::Instantiate{viewId, "Box", {}, kIdentity, 0, d}).size();
    });
    sent = a.room.Instantiate("Box", {}, kIdentity, 0, data) != 0;
    h.Run(300);
    delivered = b.views.contains(viewId);
  }
  // The sender must know the outcome: what it was told is sent has to arrive, and what it was told
  // is refused must not. Over the request limit either outcome passes; up to it, only delivery
  // does.
  EXPECT_EQ(sent, delivered);
  if (bytes <= kMaxRequestBytes) {
    EXPECT_TRUE(delivered);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayGrowth,
                         ::testing::Values(Relay{"InstantiateAtRequestLimit", kMaxRequestBytes},
                                           Relay{"InstantiateOneUnderDatagram",
                                                 kMaxDatagramBytes - 1},
                                           Relay{"StreamAtRequestLimit", kMaxRequestBytes},
                                           Relay{"StreamOfADatagram", kMaxDatagramBytes}),
                         [](const auto& info) { return info.param.name; });

TEST(RelayGrowth, ARoomListLargerThanADatagramReachesTheLobby) {
  server::ServerConfig config;
  // Room for seven listed values of 1,000 characters with their keys, but not for ten, which alone
  // take 10,000 bytes. Five such rooms make a list of over 35,000 bytes.
  config.limits.listedPropertyBytes = 8192;
  Harness h(1, {}, config);
  for (int i = 0; i < 5; ++i) {
    RoomOptions options;
    options.properties = Large("m", 7);
    for (const auto& [key, value] : options.properties) options.lobbyKeys.push_back(key);
    TestClient& host = h.Add(fmt::format("host{}", i));
    h.RunUntil([&] { return host.room.IsConnected(); });
    host.room.CreateRoom(fmt::format("r{}", i), options);
  }
  TestClient& lobby = h.Add("lobby");
  h.RunUntil([&] { return lobby.room.IsConnected(); });
  lobby.room.JoinLobby();
  h.Run(300);
  ASSERT_EQ(lobby.room.RoomList().size(), 5u);
  EXPECT_EQ(lobby.room.RoomList()[4].properties, Large("m", 7));
  // A room that would list more than its share is refused at creation, and its creator told.
  TestClient& greedy = h.Add("greedy");
  h.RunUntil([&] { return greedy.room.IsConnected(); });
  RoomOptions options;
  options.properties = Large("m", 10);
  for (const auto& [key, value] : options.properties) options.lobbyKeys.push_back(key);
  greedy.room.CreateRoom("greedy", options);
  h.Run(300);
  EXPECT_FALSE(greedy.room.InRoom());
  // `rfind` with position 0 finds only a match at the very start, so this compares the beginning
  // of the line and leaves the wording after the code free.
  EXPECT_EQ(greedy.recorder.events.back().rfind("create failed 6", 0), 0u)
      << greedy.recorder.events.back();
}

TEST(RelayGrowth, AChatHistoryLargerThanADatagramReachesTheSubscriber) {
  server::ServerConfig config;
  // Above the 30 lines published below, so the line count is not what cuts the history short.
  config.chatHistory = 40;
  Harness h(1, {}, config);
  ChatRoom chat(h);
  std::string longest(kMaxNameLength, 'u');
  ChatUser& user = chat.Add(longest);
  user.client.Subscribe("c", 0);
  chat.Run();
  for (int i = 0; i < 30; ++i) user.client.Publish("c", std::string(kMaxTextLength, 'a' + i % 26));
  chat.Run();
  ChatUser& late = chat.Add("late");
  late.client.Subscribe("c", 30);
  chat.Run();
  // The 30 lines of history and one line for the subscription itself.
  ASSERT_EQ(late.lines.size(), 31u);
  // The last line published has i = 29, and 29 % 26 is 3, so it is made of the letter d.
  EXPECT_EQ(late.lines.back(), "c " + longest + ": " + std::string(kMaxTextLength, 'a' + 29 % 26));
}

TEST(RelayGrowth, AFailureQuotingALongRoomNameReachesTheClient) {
  Harness h;
  TestClient& a = h.Add("a");
  h.RunUntil([&] { return a.room.IsConnected(); });
  // The client accepts a name this long, so the refusal has to come from the server. Quoted whole,
  // 1,024 characters plus the 16 around them would make a message longer than kMaxTextLength.
  ASSERT_TRUE(a.room.JoinRoom(std::string(kMaxTextLength, 'n')));
  h.Run(300);
  ASSERT_FALSE(a.recorder.events.empty());
  // The server quotes only the first kMaxQuotedLength characters and then gives the full length.
  // The 1024 in the expected text is kMaxTextLength written out, so the two must change together.
  EXPECT_EQ(a.recorder.events.back(),
            fmt::format("join failed 1 no room named \"{}...(1024 bytes)\"",
                        std::string(kMaxQuotedLength, 'n')));
}

}  // namespace
}  // namespace cumbre::test
