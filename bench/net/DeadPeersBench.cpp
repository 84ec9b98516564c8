// A fresh player joining while 1,000 seated players vanish without a goodbye: cumbre-server on
// loopback seats 1,000 raw ENet peers in rooms of 8, the peers' host is then destroyed without a
// word, and a fresh room client connects and joins a room every half second until the dead
// peers have timed out (the server's timeout is 10 s; the phase lasts 16 s). Reported: the fresh
// client's time from Connect to seated (median and worst), and the server's CPU over the phase.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/net/EnetLibrary.h"
#include "engine/net/Protocol.h"
#include "engine/net/RoomClient.h"
#include "tests/support/ServerProcess.h"

namespace {

using namespace engine::net;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kDeadPeers = 1000;
constexpr int kPlayersPerRoom = 8;
constexpr auto kJoinEvery = milliseconds(500);
constexpr auto kPhase = std::chrono::seconds(16);
constexpr auto kJoinLimit = std::chrono::seconds(3);

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU seconds (user and system) the process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) fields >> field;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Send(ENetPeer* peer, const Message& message) {
  Bytes bytes = EncodeMessage(message);
  enet_peer_send(peer, 0,
                 enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

// 1,000 peers on one host, each seated in a room of 8; returns the host, whose peers stop
// answering the moment it is destroyed.
ENetHost* SeatDeadPeers(uint16_t port) {
  ENetHost* host = enet_host_create(nullptr, kDeadPeers, kChannelCount, 0, 0);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  for (int i = 0; i < kDeadPeers; ++i) enet_host_connect(host, &address, kChannelCount, 0);
  msg::JoinRandom join;
  join.options.maxPlayers = kPlayersPerRoom;
  int connected = 0;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  ENetEvent event;
  while (Clock::now() < deadline && connected < kDeadPeers) {
    if (enet_host_service(host, &event, 5) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type != ENET_EVENT_TYPE_CONNECT) continue;
    Send(event.peer, msg::Hello{kProtocolVersion, "1", fmt::format("dead{}", connected), "us"});
    if (connected++ % 2 == 0) {
      Send(event.peer, join);
    } else {
      Send(event.peer, msg::JoinLobby{});
    }
  }
  // Long enough for every peer to be seated and its room's traffic to settle.
  for (auto settle = Clock::now() + std::chrono::seconds(1); Clock::now() < settle;) {
    if (enet_host_service(host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  return host;
}

// Milliseconds from Connect to seated in a room for a fresh client (kJoinLimit when it fails).
double FreshJoinMs(const RegionSettings& regions, int n) {
  RoomClient client(std::make_unique<EnetClientTransport>(regions, 5000));
  auto start = Clock::now();
  client.Connect({"us", "1", fmt::format("fresh{}", n)});
  bool asked = false;
  while (!client.InRoom() && Clock::now() - start < kJoinLimit) {
    client.Service();
    if (client.IsConnected() && !asked) {
      asked = client.JoinRandomOrCreate({}, {}, fmt::format("fresh{}", n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  double ms = MsSince(start);
  client.Disconnect();
  return ms;
}

void BM_FreshJoinWhileDeadPeersTimeOut(benchmark::State& state) {
  engine::log::SetLevel(engine::log::Level::Error);
  if (!EnsureEnet()) return state.SkipWithError("ENet could not be initialised");
  for (auto _ : state) {
    testsupport::ServerProcess server("error");
    if (server.port() == 0) return state.SkipWithError("cumbre-server did not start");
    RegionSettings regions;
    regions.Set("us", {"127.0.0.1", server.port()});
    double quiet = FreshJoinMs(regions, 0);
    enet_host_destroy(SeatDeadPeers(server.port()));
    double cpuStart = CpuSeconds(server.pid());
    auto phase = Clock::now();
    std::vector<double> joins;
    for (int n = 1; Clock::now() - phase < kPhase; ++n) {
      auto next = Clock::now() + kJoinEvery;
      joins.push_back(FreshJoinMs(regions, n));
      std::this_thread::sleep_until(next);
    }
    double cpu = CpuSeconds(server.pid()) - cpuStart;
    std::sort(joins.begin(), joins.end());
    state.counters["quiet_join_ms"] = quiet;
    state.counters["join_ms_median"] = joins[joins.size() / 2];
    state.counters["join_ms_worst"] = joins.back();
    state.counters["joins"] = static_cast<double>(joins.size());
    state.counters["server_cpu_s"] = cpu;
    state.counters["phase_s"] = MsSince(phase) / 1000;
  }
}

}  // namespace

BENCHMARK(BM_FreshJoinWhileDeadPeersTimeOut)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
