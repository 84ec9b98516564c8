// cumbre-server on loopback against a bare ENet fan-out echo of the same packets, in one run:
// rooms of 8 clients, each sending 20 calls and 10 stream updates a second. Reports deliveries
// per second, the latency the room service adds (median, p99) and server memory per room.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/net/EnetClientTransport.h"
#include "engine/net/EnetLibrary.h"
#include "engine/net/RoomClient.h"

extern char** environ;

namespace {

using namespace engine;
using namespace engine::net;
using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 8;
constexpr int kRooms = 100;
constexpr int kSeconds = 5;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

struct Latencies {
  std::vector<int64_t> us;
  double Percentile(double p) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return static_cast<double>(us[static_cast<size_t>(p * (us.size() - 1))]) / 1000.0;
  }
};

class ServerProcess {
 public:
  ServerProcess() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const char* argv[] = {CUMBRE_SERVER_BINARY, "--port", "0", "--log-level", "error", nullptr};
    posix_spawn(&pid_, CUMBRE_SERVER_BINARY, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    file_ = fdopen(out[0], "r");
    char line[256] = {};
    unsigned port = 0;
    if (file_ && fgets(line, sizeof line, file_)) {
      std::sscanf(line, "cumbre-server listening on 127.0.0.1:%u", &port);
    }
    port_ = static_cast<uint16_t>(port);
  }
  ~ServerProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (file_) fclose(file_);
  }
  double RssKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
  }
  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  FILE* file_ = nullptr;
  uint16_t port_ = 0;
};

// Every view's calls and stream values on one client feed the shared latency record.
class Probe : public ViewHandler {
 public:
  explicit Probe(Latencies& l, uint64_t& count) : latencies_(l), count_(count) {}
  void OnRemoteCall(const std::string&, const ValueList& args, const Sender&) override {
    Record(args.empty() ? Value() : args[0]);
  }
  void OnSerialize(StateStream& stream, const Sender*) override {
    if (stream.IsWriting()) {
      const Value stamp(static_cast<int32_t>(NowUs() - epoch));
      stream.SendNext(stamp);
      return;
    }
    Record(stream.ReceiveNext());
  }
  static inline int64_t epoch = 0;

 private:
  void Record(const Value& sent) {
    ++count_;
    latencies_.us.push_back(NowUs() - epoch - sent.AsInt());
  }
  Latencies& latencies_;
  uint64_t& count_;
};

struct Result {
  double perSecond = 0, median = 0, p99 = 0, rssPerRoomKb = 0;
};

Result RunRelay() {
  ServerProcess server;
  RegionSettings regions;
  regions.Set("us", {"127.0.0.1", server.port()});
  Latencies latencies;
  uint64_t delivered = 0;
  Probe::epoch = NowUs();
  struct Seat {
    std::unique_ptr<RoomClient> room;
    std::unique_ptr<Probe> probe;
    int32_t view = 0;
  };
  std::vector<Seat> seats(kRooms * kPlayersPerRoom);
  double rssBefore = server.RssKb();
  auto pump = [&](auto done) {
    for (auto deadline = Clock::now() + std::chrono::seconds(20);
         !done() && Clock::now() < deadline;) {
      for (Seat& s : seats) s.room->Service();
    }
  };
  for (size_t i = 0; i < seats.size(); ++i) {
    Seat& s = seats[i];
    s.room = std::make_unique<RoomClient>(std::make_unique<EnetClientTransport>(regions));
    s.probe = std::make_unique<Probe>(latencies, delivered);
    RoomClient* room = s.room.get();
    Probe* probe = s.probe.get();
    room->SetInstantiateHook(
        [room, probe](const Instantiation& inst) { room->RegisterView(inst.viewId, probe); });
    room->Connect({"us", "1", "p" + std::to_string(i)});
  }
  pump([&] {
    return std::all_of(seats.begin(), seats.end(), [](Seat& s) { return s.room->IsConnected(); });
  });
  for (size_t i = 0; i < seats.size(); ++i) {
    RoomOptions options;
    options.maxPlayers = kPlayersPerRoom;
    options.properties = {{"G", 0}, {"R", 1}};
    seats[i].room->JoinRandomOrCreate({}, options, "room" + std::to_string(i / kPlayersPerRoom));
  }
  pump([&] {
    return std::all_of(seats.begin(), seats.end(), [](Seat& s) { return s.room->InRoom(); });
  });
  for (Seat& s : seats) s.view = s.room->Instantiate("Player", {}, kIdentity);
  for (auto settle = Clock::now() + std::chrono::seconds(1); Clock::now() < settle;) {
    for (Seat& s : seats) s.room->Service();
  }
  latencies.us.clear();
  delivered = 0;
  Result result;
  result.rssPerRoomKb = (server.RssKb() - rssBefore) / kRooms;
  auto start = Clock::now();
  // Calls go in at the clients' own send ticks (a grid of the clock), so what is measured is
  // the trip, not the wait for the next tick.
  auto nextTick = Clock::time_point(std::chrono::milliseconds(
      (std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count() /
           50 +
       1) *
      50));
  while (Clock::now() - start < std::chrono::seconds(kSeconds)) {
    if (Clock::now() >= nextTick) {
      for (Seat& s : seats) {
        ValueList args(1, Value(static_cast<int32_t>(NowUs() - Probe::epoch)));
        s.room->Rpc(s.view, "Step", RpcTarget::Others, std::move(args));
      }
      nextTick += std::chrono::milliseconds(50);
    }
    for (Seat& s : seats) s.room->Service();
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  result.perSecond = static_cast<double>(delivered) / elapsed;
  result.median = latencies.Percentile(0.5);
  result.p99 = latencies.Percentile(0.99);
  for (Seat& s : seats) s.room->Disconnect();
  return result;
}

Result RunEcho(size_t payload) {
  EnsureEnet();
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* echo = enet_host_create(&address, kRooms * kPlayersPerRoom + 16, 2, 0, 0);
  uint16_t port = echo->address.port;
  std::atomic<bool> stop{false};
  std::thread server([&] {
    std::vector<std::vector<ENetPeer*>> rooms(kRooms);
    ENetEvent event;
    while (!stop.load()) {
      int got = enet_host_service(echo, &event, 5);
      while (got > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          rooms[event.data].push_back(event.peer);
          event.peer->data = &rooms[event.data];
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          auto* room = static_cast<std::vector<ENetPeer*>*>(event.peer->data);
          for (ENetPeer* other : *room) {
            if (other == event.peer) continue;
            enet_peer_send(other, event.channelID,
                           enet_packet_create(event.packet->data, event.packet->dataLength,
                                              event.packet->flags & ENET_PACKET_FLAG_RELIABLE));
          }
          enet_packet_destroy(event.packet);
        }
        got = enet_host_check_events(echo, &event);
      }
      enet_host_flush(echo);
    }
  });
  Latencies latencies;
  uint64_t delivered = 0;
  int64_t epoch = NowUs();
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;
  ENetAddress target{};
  enet_address_set_host(&target, "127.0.0.1");
  target.port = port;
  for (int i = 0; i < kRooms * kPlayersPerRoom; ++i) {
    hosts.push_back(enet_host_create(nullptr, 1, 2, 0, 0));
    peers.push_back(
        enet_host_connect(hosts.back(), &target, 2, static_cast<enet_uint32>(i / kPlayersPerRoom)));
  }
  auto poll = [&] {
    ENetEvent event;
    for (ENetHost* host : hosts) {
      while (enet_host_service(host, &event, 0) > 0) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        int32_t sent;
        std::memcpy(&sent, event.packet->data, 4);
        latencies.us.push_back(NowUs() - epoch - sent);
        ++delivered;
        enet_packet_destroy(event.packet);
      }
    }
  };
  for (auto settle = Clock::now() + std::chrono::seconds(2); Clock::now() < settle;) poll();
  latencies.us.clear();
  delivered = 0;
  std::vector<uint8_t> packet(std::max<size_t>(payload, 4));
  auto start = Clock::now();
  auto nextTick = start;
  int tick = 0;
  while (Clock::now() - start < std::chrono::seconds(kSeconds)) {
    if (Clock::now() >= nextTick) {
      for (size_t i = 0; i < peers.size(); ++i) {
        int32_t now = static_cast<int32_t>(NowUs() - epoch);
        std::memcpy(packet.data(), &now, 4);
        enet_peer_send(peers[i], 0,
                       enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
        if (tick % 2 == 0)
          enet_peer_send(peers[i], 1, enet_packet_create(packet.data(), packet.size(), 0));
        enet_host_flush(hosts[i]);
      }
      ++tick;
      nextTick += std::chrono::milliseconds(50);
    }
    poll();
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop.store(true);
  server.join();
  for (ENetHost* host : hosts) enet_host_destroy(host);
  enet_host_destroy(echo);
  Result result;
  result.perSecond = static_cast<double>(delivered) / elapsed;
  result.median = latencies.Percentile(0.5);
  result.p99 = latencies.Percentile(0.99);
  return result;
}

void BM_RelayAgainstBareEcho(benchmark::State& state) {
  for (auto _ : state) {
    Result relay = RunRelay();
    size_t payload =
        EncodeMessage(msg::Rpc{1001, "Step", RpcTarget::Others, ValueList(1, Value(1))}).size();
    Result echo = RunEcho(payload);
    state.counters["relay_per_s"] = relay.perSecond;
    state.counters["echo_per_s"] = echo.perSecond;
    state.counters["throughput_ratio"] = echo.perSecond > 0 ? relay.perSecond / echo.perSecond : 0;
    state.counters["relay_median_ms"] = relay.median;
    state.counters["relay_p99_ms"] = relay.p99;
    state.counters["echo_median_ms"] = echo.median;
    state.counters["echo_p99_ms"] = echo.p99;
    state.counters["added_median_ms"] = relay.median - echo.median;
    state.counters["added_p99_ms"] = relay.p99 - echo.p99;
    state.counters["server_kb_per_room"] = relay.rssPerRoomKb;
  }
}
BENCHMARK(BM_RelayAgainstBareEcho)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
