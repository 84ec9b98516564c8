// The lobby directory's cost per join: the same joins against one `cumbre-server` alone and
// against three behind one redis-server directory, on loopback. Six holders keep a named room
// each; then 240 fresh clients, 24 at a time and spread over the servers, connect and join, half
// at random (or creating) and half by a holder's room name, and leave. Reported: the time from
// the join request to seated (p50, p99, worst), the share of joins the room client followed a
// redirect for, and what the directory asked of Redis per join (commands and socket reads, net
// of the heartbeats measured idle just before).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/net/EnetLibrary.h"
#include "engine/net/RoomClient.h"
#include "server/directory/RedisLink.h"
#include "tests/server/Cluster.h"

namespace {

using namespace engine::net;
using cumbre::test::Clock;
using std::chrono::milliseconds;

constexpr int kHolders = 6;
constexpr int kJoiners = 240;
constexpr int kWave = 24;
constexpr int kMaxPlayers = 16;
constexpr auto kWaveLimit = std::chrono::seconds(5);
// The servers keep the directory's default heartbeat (1 s); its commands are measured idle over
// three of them.
constexpr auto kIdle = std::chrono::seconds(3);

// An ENet transport that counts the redirects its room client follows: the connections to
// another server made outside Connect (which reaches its region's server through ConnectTo).
class CountingTransport : public EnetClientTransport {
 public:
  CountingTransport(const RegionSettings& regions, int& redirects)
      : EnetClientTransport(regions, 3000), redirects_(redirects) {}
  std::optional<DisconnectCause> Connect(const std::string& region) override {
    connecting_ = true;
    auto cause = EnetClientTransport::Connect(region);
    connecting_ = false;
    return cause;
  }
  std::optional<DisconnectCause> ConnectTo(const HostPort& address) override {
    if (!connecting_) ++redirects_;
    return EnetClientTransport::ConnectTo(address);
  }

 private:
  int& redirects_;
  bool connecting_ = false;
};

struct Player {
  Player(uint16_t port, const std::string& nickname, int sendRate) {
    RegionSettings regions;
    regions.Set("us", {"127.0.0.1", port});
    room = std::make_unique<RoomClient>(std::make_unique<CountingTransport>(regions, redirects));
    room->SetSendRate(sendRate);
    room->Connect({"us", "1", nickname});
  }
  int redirects = 0;
  std::unique_ptr<RoomClient> room;
  bool asked = false;
  Clock::time_point askedAt;
  double joinMs = -1;
};

using Players = std::vector<std::unique_ptr<Player>>;

template <class F>
bool ServiceUntil(Players& players, F done, Clock::duration limit) {
  auto deadline = Clock::now() + limit;
  while (!done() && Clock::now() < deadline) {
    for (auto& p : players) p->room->Service();
  }
  return done();
}

// What redis-server has done so far: commands (INFO itself left out) and socket reads.
struct RedisCounts {
  double commands = 0;
  double reads = 0;
};

RedisCounts ReadCounts(server::RedisLink& link) {
  std::string error;
  auto reply = link.Run({{"INFO", "all"}}, error);
  RedisCounts counts;
  if (!reply || reply->empty()) return counts;
  std::istringstream lines((*reply)[0].text);
  for (std::string line; std::getline(lines, line);) {
    unsigned long long n = 0;
    if (line.starts_with("cmdstat_") && !line.starts_with("cmdstat_info:") &&
        std::sscanf(line.c_str() + line.find(':'), ":calls=%llu", &n) == 1) {
      counts.commands += static_cast<double>(n);
    } else if (std::sscanf(line.c_str(), "total_reads_processed:%llu", &n) == 1) {
      counts.reads += static_cast<double>(n);
    }
  }
  return counts;
}

struct Row {
  std::string setup;
  int sendRate = 0;
  int joins = 0, failed = 0;
  double p50 = 0, p99 = 0, worst = 0, redirected = 0;
  double commandsPerJoin = -1, readsPerJoin = -1, heartbeatCommandsPerS = 0;
};
std::vector<Row> rows;

double Percentile(std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
}

// One wave of joiners: connect, join, wait until seated (or the limit), leave.
void RunWave(const std::vector<uint16_t>& ports, int sendRate, int first, Players& holders,
             std::vector<double>& times, int& failed, int& redirects) {
  Players wave;
  for (int i = first; i < first + kWave; ++i) {
    wave.push_back(
        std::make_unique<Player>(ports[i % ports.size()], fmt::format("j{}", i), sendRate));
  }
  RoomOptions options;
  options.maxPlayers = kMaxPlayers;
  auto seated = [&] {
    for (int k = 0; k < kWave; ++k) {
      Player& p = *wave[k];
      if (!p.asked && p.room->IsConnected()) {
        int i = first + k;
        p.asked = i % 2 == 0 ? p.room->JoinRandomOrCreate({}, options)
                             : p.room->JoinRoom(fmt::format("h{}", (i / 2) % kHolders));
        p.askedAt = Clock::now();
      }
      if (p.joinMs < 0 && p.room->InRoom()) {
        p.joinMs = std::chrono::duration<double, std::milli>(Clock::now() - p.askedAt).count();
      }
    }
    return std::all_of(wave.begin(), wave.end(), [](auto& p) { return p->joinMs >= 0; });
  };
  ServiceUntil(wave, seated, kWaveLimit);
  for (auto& p : wave) {
    if (p->joinMs < 0) {
      ++failed;
    } else {
      times.push_back(p->joinMs);
    }
    redirects += p->redirects;
    p->room->Disconnect();
  }
  // The holders keep being served while the leavers' goodbyes go out.
  for (auto& p : wave) p->room->Service();
  ServiceUntil(
      holders, [] { return false; }, milliseconds(50));
}

void RunJoins(benchmark::State& state, const std::string& setup, const std::vector<uint16_t>& ports,
              server::RedisLink* redis) {
  int sendRate = static_cast<int>(state.range(0));
  Players holders;
  RoomOptions options;
  options.maxPlayers = kMaxPlayers;
  for (int k = 0; k < kHolders; ++k) {
    holders.push_back(
        std::make_unique<Player>(ports[k % ports.size()], fmt::format("h{}", k), sendRate));
  }
  auto connected = [&] {
    return std::all_of(holders.begin(), holders.end(),
                       [](auto& p) { return p->room->IsConnected(); });
  };
  if (!ServiceUntil(holders, connected, kWaveLimit))
    return state.SkipWithError("the holders did not connect");
  for (int k = 0; k < kHolders; ++k) holders[k]->room->CreateRoom(fmt::format("h{}", k), options);
  auto inRooms = [&] {
    return std::all_of(holders.begin(), holders.end(), [](auto& p) { return p->room->InRoom(); });
  };
  if (!ServiceUntil(holders, inRooms, kWaveLimit))
    return state.SkipWithError("the holders' rooms were not created");

  // Heartbeats alone, over an idle while, to take out of the join phase's counts.
  RedisCounts idleStart, idleEnd, start, end;
  if (redis) idleStart = ReadCounts(*redis);
  auto idle = Clock::now();
  ServiceUntil(
      holders, [] { return false; }, kIdle);
  double idleS = std::chrono::duration<double>(Clock::now() - idle).count();
  if (redis) idleEnd = ReadCounts(*redis);

  Row row{setup, sendRate};
  std::vector<double> times;
  int redirects = 0;
  if (redis) start = ReadCounts(*redis);
  auto phase = Clock::now();
  for (int first = 0; first < kJoiners; first += kWave) {
    RunWave(ports, sendRate, first, holders, times, row.failed, redirects);
  }
  double phaseS = std::chrono::duration<double>(Clock::now() - phase).count();
  if (redis) end = ReadCounts(*redis);

  std::sort(times.begin(), times.end());
  row.joins = static_cast<int>(times.size());
  row.p50 = Percentile(times, 0.50);
  row.p99 = Percentile(times, 0.99);
  row.worst = times.empty() ? 0 : times.back();
  row.redirected = static_cast<double>(redirects) / kJoiners;
  if (redis) {
    // Each ReadCounts adds one read of its own.
    auto net = [&](double RedisCounts::*field, double own) {
      double heartbeat = (idleEnd.*field - idleStart.*field - own) / idleS * phaseS;
      return std::max(0.0, end.*field - start.*field - own - heartbeat) / kJoiners;
    };
    row.commandsPerJoin = net(&RedisCounts::commands, 0);
    row.readsPerJoin = net(&RedisCounts::reads, 1);
    row.heartbeatCommandsPerS = (idleEnd.commands - idleStart.commands) / idleS;
  }
  state.counters["join_ms_p50"] = row.p50;
  state.counters["join_ms_p99"] = row.p99;
  state.counters["join_ms_worst"] = row.worst;
  state.counters["failed"] = row.failed;
  state.counters["redirected"] = row.redirected;
  if (redis) {
    state.counters["redis_cmds_per_join"] = row.commandsPerJoin;
    state.counters["redis_reads_per_join"] = row.readsPerJoin;
  }
  rows.push_back(row);
}

void Prepare() {
  engine::log::SetLevel(engine::log::Level::Error);
}

void BM_JoinsOneServer(benchmark::State& state) {
  Prepare();
  if (!EnsureEnet()) return state.SkipWithError("ENet could not be initialised");
  for (auto _ : state) {
    cumbre::test::ServerChild server({"--log-level", "error"});
    if (server.port() == 0) return state.SkipWithError("cumbre-server did not start");
    RunJoins(state, "1 server", {server.port()}, nullptr);
  }
}

void BM_JoinsThreeServersOneDirectory(benchmark::State& state) {
  Prepare();
  if (!EnsureEnet()) return state.SkipWithError("ENet could not be initialised");
  if (!cumbre::test::HaveRedis()) {
    std::fprintf(stderr, "%s is not installed (scripts/bootstrap installs it): skipped\n",
                 cumbre::test::kRedisServer);
    return state.SkipWithError("redis-server is not installed");
  }
  for (auto _ : state) {
    cumbre::test::RedisProcess redisProcess;
    if (!redisProcess.ready()) return state.SkipWithError("redis-server did not start");
    std::vector<std::unique_ptr<cumbre::test::ServerChild>> servers;
    std::vector<uint16_t> ports;
    for (int i = 0; i < 3; ++i) {
      servers.push_back(std::make_unique<cumbre::test::ServerChild>(
          std::vector<std::string>{"--log-level", "error", "--directory", redisProcess.url()}));
      if (servers.back()->port() == 0) return state.SkipWithError("cumbre-server did not start");
      ports.push_back(servers.back()->port());
    }
    server::RedisLink link({"127.0.0.1", redisProcess.port()}, 1000);
    RunJoins(state, "3 servers, 1 directory", ports, &link);
  }
}

void PrintTable() {
  if (rows.empty()) return;
  std::printf("\n%-24s %6s %6s %6s %8s %8s %8s %10s %10s %11s %9s\n", "setup", "send/s", "joins",
              "failed", "p50 ms", "p99 ms", "worst ms", "redirected", "redis cmds", "redis reads",
              "hb cmds/s");
  for (const Row& r : rows) {
    std::printf("%-24s %6d %6d %6d %8.2f %8.2f %8.2f %9.0f%%", r.setup.c_str(), r.sendRate, r.joins,
                r.failed, r.p50, r.p99, r.worst, r.redirected * 100);
    if (r.commandsPerJoin < 0) {
      std::printf(" %10s %11s %9s\n", "-", "-", "-");
    } else {
      std::printf(" %10.2f %11.2f %9.1f\n", r.commandsPerJoin, r.readsPerJoin,
                  r.heartbeatCommandsPerS);
    }
  }
  std::printf(
      "(join: request to seated; redis figures per join, net of the heartbeats' commands per\n"
      " second measured idle; a read is about one round trip)\n");
}

}  // namespace

// The room client's send rate: the game's 20 per second, and 1,000, at which the client adds
// next to nothing to a join's time.
BENCHMARK(BM_JoinsOneServer)->Arg(20)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_JoinsThreeServersOneDirectory)
    ->Arg(20)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
