// Several `cumbre-server` processes sharing one lobby through a redis-server directory, with
// real ENet clients; the metrics page and JSON log lines of a server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "engine/net/EnetClientTransport.h"
#include "server/directory/Directory.h"
#include "server/metrics/Metrics.h"
#include "tests/server/Cluster.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

#define REQUIRE_REDIS()                                                     \
  if (!HaveRedis())                                                         \
  GTEST_SKIP() << kRedisServer                                              \
               << " is not installed (scripts/bootstrap installs it); the " \
                  "directory tests need it"

constexpr int kHeartbeatMs = 100;
constexpr int kExpiryMs = 600;

std::vector<std::string> DirectoryOptions(const std::string& url) {
  return {"--log-level",
          "warn",
          "--directory",
          url,
          "--directory-heartbeat-ms",
          std::to_string(kHeartbeatMs),
          "--directory-expiry-ms",
          std::to_string(kExpiryMs)};
}

// Clients on several servers, serviced together until a condition holds or the time is up.
struct Clients {
  std::vector<std::unique_ptr<TestClient>> all;

  TestClient& Add(uint16_t port, const std::string& nickname) {
    RegionSettings regions;
    regions.Set("us", {"127.0.0.1", port});
    all.push_back(
        std::make_unique<TestClient>(std::make_unique<EnetClientTransport>(regions, 3000)));
    all.back()->room.Connect({"us", "1", nickname});
    return *all.back();
  }
  template <class F>
  bool Until(F done, int ms = 5000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < deadline) {
      for (auto& c : all) c->room.Service();
    }
    return done();
  }
  bool AllInRoom(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (!all[i]->room.InRoom()) return false;
    }
    return true;
  }
};

bool Lists(const TestClient& c, const std::string& room, int players = -1) {
  for (const RoomInfo& info : c.room.RoomList()) {
    if (info.name == room) return players < 0 || info.players == players;
  }
  return false;
}

TEST(Cluster, ThreeServersServeOneLobby) {
  REQUIRE_REDIS();
  RedisProcess redis;
  ASSERT_TRUE(redis.ready()) << "redis-server did not start on port " << redis.port();
  std::vector<std::unique_ptr<ServerChild>> servers;
  for (int i = 0; i < 3; ++i) {
    servers.push_back(std::make_unique<ServerChild>(DirectoryOptions(redis.url())));
    ASSERT_NE(servers.back()->port(), 0) << "cumbre-server " << i << " did not start";
  }
  Clients clients;
  for (size_t i = 0; i < 30; ++i) {
    clients.Add(servers[i % 3]->port(), fmt::format("p{}", i));
  }
  ASSERT_TRUE(clients.Until([&] {
    return std::all_of(clients.all.begin(), clients.all.end(),
                       [](auto& c) { return c->room.IsConnected(); });
  }));

  // Six rooms, two per server; a name is the service's, whichever server is asked.
  RoomOptions options;
  options.maxPlayers = 6;
  for (size_t i = 0; i < 6; ++i) clients.all[i]->room.CreateRoom(fmt::format("r{}", i), options);
  ASSERT_TRUE(clients.Until([&] { return clients.AllInRoom(0, 6); }));
  TestClient& late = *clients.all[7];  // on server 1; r0 is on server 0
  late.room.CreateRoom("r0", options);
  ASSERT_TRUE(clients.Until([&] { return late.recorder.events.size() > 1; }));
  EXPECT_EQ(late.recorder.events.back().rfind("create failed 4 ", 0), 0u)
      << late.recorder.events.back();

  // Lobbies on two servers see every room and the service's counts.
  TestClient& lobbyA = *clients.all[27];  // server 0
  TestClient& lobbyC = *clients.all[29];  // server 2
  lobbyA.room.JoinLobby();
  lobbyC.room.JoinLobby();
  ASSERT_TRUE(clients.Until([&] {
    for (TestClient* c : {&lobbyA, &lobbyC}) {
      if (c->room.RoomList().size() != 6 || c->room.PlayersOnService() != 30 ||
          c->room.RoomCount() != 6)
        return false;
    }
    return true;
  }));

  // Join by name across servers: the room client follows the redirect, the game sees one join.
  late.recorder.events.clear();
  late.room.JoinRoom("r0");
  ASSERT_TRUE(clients.Until([&] { return late.room.InRoom(); }));
  EXPECT_EQ(late.recorder.events, (std::vector<std::string>{"joined room"}));
  EXPECT_EQ(late.room.Players().size(), 2u);
  EXPECT_EQ(late.room.MasterClient()->nickname, "p0");

  // Join random finds the fullest open room anywhere: r0, on another server, once the
  // directory shows it with two players.
  TestClient& seeker = *clients.all[8];  // server 2
  seeker.room.JoinLobby();
  ASSERT_TRUE(clients.Until([&] { return Lists(seeker, "r0", 2); }));
  seeker.room.JoinRandom({});
  ASSERT_TRUE(clients.Until([&] { return seeker.room.InRoom(); }));
  EXPECT_EQ(seeker.room.Room().name, "r0");

  // A redirected join that fails leaves the client in the lobby, now on the room's server.
  TestClient& closer = *clients.all[3];  // r3, on server 0
  closer.room.SetRoomOpen(false);
  ASSERT_TRUE(clients.Until([&] {
    for (const RoomInfo& info : lobbyC.room.RoomList()) {
      if (info.name == "r3") return !info.open;
    }
    return false;
  }));
  lobbyC.recorder.events.clear();
  lobbyC.room.JoinRoom("r3");
  auto failed = [&] {
    return std::find_if(lobbyC.recorder.events.begin(), lobbyC.recorder.events.end(),
                        [](const std::string& e) { return e.starts_with("join failed 3 "); });
  };
  ASSERT_TRUE(clients.Until([&] { return failed() != lobbyC.recorder.events.end(); }));
  EXPECT_TRUE(lobbyC.room.InLobby());

  // The others join at random at once: rooms fill to their maximum and no further, a room's
  // members all see each other (one server holds the room), every name is unique.
  for (size_t i = 9; i < 27; ++i) clients.all[i]->room.JoinRandomOrCreate({}, options);
  clients.all[6]->room.JoinRandomOrCreate({}, options);
  bool seated = clients.Until([&] { return clients.AllInRoom(0, 27); }, 8000);
  for (size_t i = 0; i < 27 && !seated; ++i) {
    if (!clients.all[i]->room.InRoom()) {
      ADD_FAILURE() << "p" << i << ": " << testing::PrintToString(clients.all[i]->recorder.events);
    }
  }
  ASSERT_TRUE(seated);
  std::map<std::string, std::set<size_t>> members;
  for (size_t i = 0; i < 27; ++i) members[clients.all[i]->room.Room().name].insert(i);
  ASSERT_TRUE(clients.Until([&] {
    for (const auto& [name, ids] : members) {
      for (size_t i : ids) {
        if (clients.all[i]->room.Players().size() != ids.size()) return false;
      }
    }
    return true;
  }));
  for (const auto& [name, ids] : members) EXPECT_LE(ids.size(), 6u) << name;
  ASSERT_TRUE(clients.Until([&] {
    return lobbyA.room.PlayersOnService() == 30 &&
           lobbyA.room.RoomCount() == static_cast<int32_t>(members.size()) &&
           lobbyC.room.RoomCount() == static_cast<int32_t>(members.size());
  }));

  // Server 1 dies without a word: its rooms leave every list within the expiry, and the
  // clients of the other servers play on.
  // Its rooms as the directory lists them (the rooms r1 and r4 were created there, and random
  // joins may have made more).
  server::RedisLink link({"127.0.0.1", redis.port()}, 1000);
  std::string error;
  auto listed =
      link.Run({{"HKEYS", "cumbre:rooms:127.0.0.1:" + std::to_string(servers[1]->port())}}, error);
  ASSERT_TRUE(listed) << error;
  std::set<std::string> onDead;
  for (const server::RedisReply& field : (*listed)[0].items) {
    onDead.insert(field.text.substr(field.text.rfind(':') + 1));  // "4:us/1:NAME"
  }
  EXPECT_TRUE(onDead.contains("r1") && onDead.contains("r4"));
  servers[1]->child().Kill(SIGKILL);
  auto killed = Clock::now();
  ASSERT_TRUE(clients.Until([&] {
    for (TestClient* c : {&lobbyA, &lobbyC}) {
      for (const std::string& name : onDead) {
        if (Lists(*c, name)) return false;
      }
    }
    return true;
  }));
  auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
  // The expiry runs from the dead server's last beat; the others read at their next beats, and
  // the lobby hears at the next pass. A loaded machine gets a few beats more.
  EXPECT_LE(gone.count(), kExpiryMs + 5 * kHeartbeatMs);
  TestClient& host = *clients.all[0];
  int32_t view = host.room.Instantiate("Player", {}, kIdentity);
  ASSERT_TRUE(clients.Until([&] { return late.views.contains(view); }));
  late.room.Rpc(view, "Wave", RpcTarget::AllViaServer, {Value(1)});
  ASSERT_TRUE(clients.Until([&] { return host.View(view).calls.size() == 1; }));
  EXPECT_EQ(host.View(view).calls[0], "Wave([1]) from 2 p7");
}

// A directory that is not there yet: the server says so once, serves its own rooms, and
// publishes them when the directory comes up.
TEST(Cluster, AnUnreachableDirectoryIsReportedOnceAndPublishedToOnReturn) {
  REQUIRE_REDIS();
  uint16_t redisPort = FreeTcpPort();
  std::vector<std::string> options =
      DirectoryOptions("redis://127.0.0.1:" + std::to_string(redisPort));
  options[1] = "info";
  ServerChild server(options, true);
  ASSERT_NE(server.port(), 0);
  Clients clients;
  TestClient& a = clients.Add(server.port(), "ana");
  ASSERT_TRUE(clients.Until([&] { return a.room.IsConnected(); }));
  a.room.CreateRoom("solo", {});
  ASSERT_TRUE(clients.Until([&] { return a.room.InRoom(); }));

  std::vector<std::string> lines;
  auto readUntil = [&](const std::string& fragment) {
    std::string line;
    while (server.child().ReadLine(line, 3000)) {
      lines.push_back(line);
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(readUntil("is unreachable"));
  RedisProcess redis(redisPort);
  ASSERT_TRUE(redis.ready());
  ASSERT_TRUE(readUntil("is reachable again; 1 of this server's rooms published"));
  size_t reports = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("is unreachable") != std::string::npos;
  });
  EXPECT_EQ(reports, 1u);

  // Another server of the service now finds the room by name.
  ServerChild other(DirectoryOptions(redis.url()));
  TestClient& b = clients.Add(other.port(), "bo");
  ASSERT_TRUE(clients.Until([&] { return b.room.IsConnected(); }));
  b.room.JoinRoom("solo");
  ASSERT_TRUE(clients.Until([&] { return b.room.InRoom() && a.room.Players().size() == 2; }));
}

// A directory that answers with errors (here: it wants a password this server does not give)
// is as good as unreachable: reported once, and the server serves its own rooms.
TEST(Cluster, ADirectoryThatAnswersWithErrorsIsReportedOnce) {
  REQUIRE_REDIS();
  RedisProcess redis(FreeTcpPort(), {"--requirepass", "sesamo"});
  ASSERT_TRUE(redis.ready());
  ServerChild server(DirectoryOptions(redis.url()), true);
  ASSERT_NE(server.port(), 0);
  Clients clients;
  TestClient& a = clients.Add(server.port(), "ana");
  ASSERT_TRUE(clients.Until([&] { return a.room.IsConnected(); }));
  a.room.CreateRoom("own", {});
  ASSERT_TRUE(clients.Until([&] { return a.room.InRoom(); }));
  server.child().Kill(SIGTERM);
  std::vector<std::string> reports;
  for (std::string line; server.child().ReadLine(line, 1000);) {
    if (line.find("is unreachable") != std::string::npos) reports.push_back(line);
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("NOAUTH"), std::string::npos) << reports[0];
}

// Records another server wrote are checked before they reach a lobby: faulty ones are left
// out with one line each, and the good ones of the same server still count.
TEST(Cluster, FaultyRecordsInTheDirectoryAreLeftOut) {
  REQUIRE_REDIS();
  RedisProcess redis;
  ASSERT_TRUE(redis.ready());
  server::RedisLink link({"127.0.0.1", redis.port()}, 1000);
  RoomInfo far{"far", 4, 8, true, true, {}};
  RoomInfo crowded{"crowded", 900, 8, true, true, {}};
  std::string error;
  ASSERT_TRUE(link.Run(
      {
          {"SADD", "cumbre:servers", "10.0.0.9:5055", "10.0.0.8:5055", "not an address",
           "10.0.0.7:5055"},
          {"HSET", "cumbre:server:10.0.0.9:5055", "address", "10.0.0.9:5055", "players", "4",
           "rooms", "2"},
          {"HSET", "cumbre:rooms:10.0.0.9:5055", server::RoomField("us/1", "far"),
           server::RoomRecord(far), server::RoomField("us/1", "crowded"),
           server::RoomRecord(crowded), server::RoomField("us/1", "junk"), "\x93\x01"},
          {"HSET", "cumbre:server:10.0.0.8:5055", "address", "10.0.0.8:5055", "players", "-5",
           "rooms", "1"},
          {"HSET", "cumbre:server:10.0.0.7:5055", "address", "10.0.0.6:5055", "players", "1",
           "rooms", "1"},
      },
      error))
      << error;

  ServerChild server(DirectoryOptions(redis.url()), true);
  ASSERT_NE(server.port(), 0);
  Clients clients;
  TestClient& a = clients.Add(server.port(), "ana");
  ASSERT_TRUE(clients.Until([&] { return a.room.IsConnected(); }));
  a.room.JoinLobby();
  ASSERT_TRUE(clients.Until([&] {
    return Lists(a, "far", 4) && a.room.PlayersOnService() == 5 && a.room.RoomCount() == 2;
  }));
  ASSERT_EQ(a.room.RoomList().size(), 1u);

  server.child().Kill(SIGTERM);
  std::vector<std::string> faults;
  for (std::string line; server.child().ReadLine(line, 1000);) {
    if (line.find("left out") != std::string::npos) faults.push_back(line);
  }
  const char* expected[] = {"\"not an address\": the server's id is not an address",
                            "\"10.0.0.9:5055\": room \"crowded\": the entry's name, counts",
                            "\"10.0.0.8:5055\": the record's player or room count",
                            "\"10.0.0.7:5055\": the record's address is not its id"};
  for (const char* fragment : expected) {
    EXPECT_EQ(
        std::count_if(faults.begin(), faults.end(),
                      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }),
        1)
        << fragment;
  }
}

// The metrics page parses as Prometheus text and counts what happened; with --log-format json
// every log line is one JSON object, a room name's quotes and control characters included.
TEST(Cluster, MetricsPageAndJsonLogLines) {
  ServerChild server({"--log-level", "info", "--log-format", "json", "--metrics", "127.0.0.1:0"},
                     true);
  ASSERT_NE(server.port(), 0);
  std::string line;
  unsigned metricsPort = 0;
  while (metricsPort == 0 && server.child().ReadLine(line)) {
    std::sscanf(line.c_str(), "cumbre-server metrics on http://127.0.0.1:%u/metrics", &metricsPort);
  }
  ASSERT_NE(metricsPort, 0u);
  Clients clients;
  TestClient& a = clients.Add(server.port(), "ana");
  ASSERT_TRUE(clients.Until([&] { return a.room.IsConnected(); }));
  a.room.JoinRoom("no\"where\x02");  // refused (room_not_found), the name quoted in the log
  ASSERT_TRUE(clients.Until([&] { return a.room.state() == ClientState::Connected; }));
  a.room.CreateRoom("m", {});
  ASSERT_TRUE(clients.Until([&] { return a.room.InRoom(); }));
  a.room.SetPlayerProperties(a.room.LocalActor() + 1, {{"x", Value(1)}});  // refused: not its own
  a.room.LeaveRoom();

  httplib::Client http("127.0.0.1", static_cast<int>(metricsPort));
  std::map<std::string, double> values;
  auto scrape = [&] {
    auto response = http.Get("/metrics");
    if (!response || response->status != 200) return false;
    values.clear();
    static const std::regex sample(R"(^([a-z_]+(\{[a-z_]+="[^"]*"\})?) (\S+)$)");
    std::istringstream body(response->body);
    for (std::string l; std::getline(body, l);) {
      if (l.starts_with("#")) continue;
      std::smatch m;
      EXPECT_TRUE(std::regex_match(l, m, sample)) << l;
      if (!m.empty()) values[m[1]] = std::stod(m[3]);
    }
    return values["cumbre_players"] == 1 && values["cumbre_rooms"] == 0 &&
           values["cumbre_messages_in_total"] >= 5;
  };
  ASSERT_TRUE(clients.Until(scrape));
  EXPECT_EQ(values["cumbre_peers"], 1);
  EXPECT_GT(values["cumbre_bytes_out_total"], values["cumbre_messages_out_total"]);
  EXPECT_EQ(values["cumbre_refusals_total{reason=\"room_not_found\"}"], 1);
  EXPECT_EQ(values["cumbre_refusals_total{reason=\"room_operation\"}"], 1);
  EXPECT_GT(values["cumbre_tick_seconds_count"], 0);
  EXPECT_EQ(values["cumbre_tick_seconds_bucket{le=\"+Inf\"}"], values["cumbre_tick_seconds_count"]);
  double previous = 0;
  for (double bound : server::kTickBuckets) {
    double count = values[fmt::format("cumbre_tick_seconds_bucket{{le=\"{}\"}}", bound)];
    EXPECT_GE(count, previous) << bound;
    previous = count;
  }
  a.room.Disconnect();
  ASSERT_TRUE(clients.Until([&] {
    scrape();
    return values["cumbre_disconnects_total{cause=\"peer_left\"}"] == 1;
  }));

  server.child().Kill(SIGTERM);
  std::vector<nlohmann::json> logged;
  while (server.child().ReadLine(line, 1000)) {
    if (line.starts_with("cumbre-server ")) continue;  // its standard output, on the same pipe
    nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(object.is_object()) << line;
    EXPECT_TRUE(object["time"].is_string() && object["level"].is_string() &&
                object["message"].is_string())
        << line;
    logged.push_back(object);
  }
  auto quoting = std::find_if(logged.begin(), logged.end(), [](const nlohmann::json& o) {
    return o["message"].get<std::string>().find("no room named") != std::string::npos;
  });
  ASSERT_NE(quoting, logged.end());
  std::string message = (*quoting)["message"];
  EXPECT_NE(message.find("no\"where"), std::string::npos) << message;
  EXPECT_EQ(message.find('\x02'), std::string::npos) << message;
}

// What another server wrote is checked before use: a bad entry is left out, naming the fault.
TEST(DirectoryRecords, AFaultyRoomEntryIsLeftOut) {
  server::Limits limits;
  limits.listedPropertyBytes = 64;
  RoomInfo good{"r1", 2, 4, true, true, {{"map", Value("alto")}}};
  std::string field = server::RoomField("us/1", "r1");
  std::string scope, fault;
  auto parsed = server::ParseRoomRecord(field, server::RoomRecord(good), "10.0.0.2:5055", limits,
                                        scope, fault);
  ASSERT_TRUE(parsed) << fault;
  EXPECT_EQ(scope, "us/1");
  EXPECT_EQ(parsed->info, good);

  RoomInfo big = good;
  big.properties["pad"] = Value(std::string(100, 'x'));
  RoomInfo crowded = good;
  crowded.players = 300;
  RoomInfo hidden = good;
  hidden.visible = false;
  RoomInfo renamed = good;
  renamed.name = "r2";
  struct Case {
    std::string field, value, fault;
  } cases[] = {
      {"us/1:r1", server::RoomRecord(good), "not a scope and a name"},
      {"99:us/1:r1", server::RoomRecord(good), "not a scope and a name"},
      {field, "\xc1garbage", "not one encoded room"},
      {field, "", "not one encoded room"},
      {field, server::RoomRecord(big), "over 64 bytes"},
      {field, server::RoomRecord(crowded), "out of range"},
      {field, server::RoomRecord(hidden), "out of range"},
      {field, server::RoomRecord(renamed), "out of range"},
  };
  for (const Case& c : cases) {
    fault.clear();
    EXPECT_FALSE(server::ParseRoomRecord(c.field, c.value, "10.0.0.2:5055", limits, scope, fault))
        << c.fault;
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

TEST(DirectoryRecords, AddressesAreHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"127.0.0.1:5055", true},   {"game-3.example.org:1", true}, {"127.0.0.1:0", false},
               {"127.0.0.1:65536", false}, {"127.0.0.1:05055", false},     {"127.0.0.1:+55", false},
               {":5055", false},           {"127.0.0.1", false},           {"a b:5055", false},
               {"host/../x:5055", false},  {"[::1]:5055", false}};
  for (const Case& c : cases) EXPECT_EQ(ParseHostPort(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(ParseHostPort("127.0.0.1:0", true), (HostPort{"127.0.0.1", 0}));
  EXPECT_EQ(server::ParseRedisUrl("redis://127.0.0.1:6379"), (HostPort{"127.0.0.1", 6379}));
  EXPECT_FALSE(server::ParseRedisUrl("http://127.0.0.1:6379"));
}

}  // namespace
}  // namespace cumbre::test
