// cumbre-server on loopback against a bare ENet fan-out echo of the same packets, in one run:
// rooms of 8 clients, each sending 20 calls and 10 stream updates a second, the clients spread
// over several threads. Reports deliveries per second, the trip's median and p99 through each,
// the latency the room service adds (their difference) and server memory per room.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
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

// Rooms are dealt whole to the client threads (one per spare core), so no client waits for
// hundreds of others to be serviced before its turn and what is measured is the trip.
int ClientThreads() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 2, 1, 8);
}

// The rooms [first, first + count) of thread `index`.
std::pair<int, int> RoomsOf(int index, int threads) {
  int first = kRooms * index / threads;
  return {first, kRooms * (index + 1) / threads - first};
}

// The next point of the 50 ms grid that the clients' send ticks sit on.
Clock::time_point NextTick(Clock::time_point now) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return Clock::time_point(std::chrono::milliseconds((ms / 50 + 1) * 50));
}

// What one thread measured.
struct Shard {
  Latencies latencies;
  uint64_t delivered = 0;
};

// The phases every thread goes through together: set up, settle, measure. The barrier's
// completion stamps when the phase after it started.
class Phases {
 public:
  explicit Phases(int threads) : barrier_(threads, Stamp{this}) {}
  Clock::time_point Next() {
    barrier_.arrive_and_wait();
    return started_;
  }

 private:
  struct Stamp {
    Phases* phases;
    void operator()() noexcept { phases->started_ = Clock::now(); }
  };
  std::barrier<Stamp> barrier_;
  Clock::time_point started_;
};

// Merges what the threads measured.
Result Merge(std::vector<Shard>& shards, double seconds) {
  Latencies all;
  uint64_t delivered = 0;
  for (Shard& s : shards) {
    all.us.insert(all.us.end(), s.latencies.us.begin(), s.latencies.us.end());
    delivered += s.delivered;
  }
  Result result;
  result.perSecond = static_cast<double>(delivered) / seconds;
  result.median = all.Percentile(0.5);
  result.p99 = all.Percentile(0.99);
  return result;
}

void RelayShard(int index, int threads, const RegionSettings& regions, Phases& phases,
                Shard& shard) {
  struct Seat {
    std::unique_ptr<RoomClient> room;
    std::unique_ptr<Probe> probe;
    int32_t view = 0;
  };
  auto [firstRoom, rooms] = RoomsOf(index, threads);
  std::vector<Seat> seats(static_cast<size_t>(rooms * kPlayersPerRoom));
  auto pump = [&](auto done) {
    for (auto deadline = Clock::now() + std::chrono::seconds(20);
         !done() && Clock::now() < deadline;) {
      for (Seat& s : seats) s.room->Service();
    }
  };
  auto all = [&](auto test) { return std::all_of(seats.begin(), seats.end(), test); };
  for (size_t i = 0; i < seats.size(); ++i) {
    Seat& s = seats[i];
    s.room = std::make_unique<RoomClient>(std::make_unique<EnetClientTransport>(regions));
    s.probe = std::make_unique<Probe>(shard.latencies, shard.delivered);
    RoomClient* room = s.room.get();
    Probe* probe = s.probe.get();
    room->SetInstantiateHook(
        [room, probe](const Instantiation& inst) { room->RegisterView(inst.viewId, probe); });
    room->Connect({"us", "1", fmt::format("p{}-{}", index, i)});
  }
  pump([&] { return all([](Seat& s) { return s.room->IsConnected(); }); });
  for (size_t i = 0; i < seats.size(); ++i) {
    RoomOptions options;
    options.maxPlayers = kPlayersPerRoom;
    options.properties = {{"G", 0}, {"R", 1}};
    int room = firstRoom + static_cast<int>(i) / kPlayersPerRoom;
    seats[i].room->JoinRandomOrCreate({}, options, "room" + std::to_string(room));
  }
  pump([&] { return all([](Seat& s) { return s.room->InRoom(); }); });
  for (Seat& s : seats) s.view = s.room->Instantiate("Player", {}, kIdentity);

  auto settleEnd = phases.Next() + std::chrono::seconds(1);
  while (Clock::now() < settleEnd) {
    for (Seat& s : seats) s.room->Service();
  }
  shard.latencies.us.clear();
  shard.delivered = 0;
  auto measureEnd = phases.Next() + std::chrono::seconds(kSeconds);
  // Calls go in at the clients' own send ticks, so what is measured is the trip, not the wait
  // for the next tick.
  for (auto tick = NextTick(Clock::now()); Clock::now() < measureEnd;) {
    if (Clock::now() >= tick) {
      for (Seat& s : seats) {
        ValueList args(1, Value(static_cast<int32_t>(NowUs() - Probe::epoch)));
        s.room->Rpc(s.view, "Step", RpcTarget::Others, std::move(args));
      }
      tick += std::chrono::milliseconds(50);
    }
    for (Seat& s : seats) s.room->Service();
  }
  phases.Next();
  for (Seat& s : seats) s.room->Disconnect();
}

Result RunRelay() {
  ServerProcess server;
  RegionSettings regions;
  regions.Set("us", {"127.0.0.1", server.port()});
  Probe::epoch = NowUs();
  double rssBefore = server.RssKb();
  int threads = ClientThreads();
  // The main thread joins the phases to read the server's memory once everyone is seated.
  Phases phases(threads + 1);
  std::vector<Shard> shards(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back(RelayShard, i, threads, std::cref(regions), std::ref(phases),
                         std::ref(shards[static_cast<size_t>(i)]));
  }
  phases.Next();
  Result rss;
  rss.rssPerRoomKb = (server.RssKb() - rssBefore) / kRooms;
  auto start = phases.Next();
  auto end = phases.Next();
  for (std::thread& t : workers) t.join();
  Result result = Merge(shards, std::chrono::duration<double>(end - start).count());
  result.rssPerRoomKb = rss.rssPerRoomKb;
  return result;
}

// A thread's echo clients: one host each, connected with its room as the connect data.
void EchoShard(int index, int threads, uint16_t port, size_t payload, Phases& phases, int64_t epoch,
               Shard& shard) {
  auto [firstRoom, rooms] = RoomsOf(index, threads);
  ENetAddress target{};
  enet_address_set_host(&target, "127.0.0.1");
  target.port = port;
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;
  for (int i = 0; i < rooms * kPlayersPerRoom; ++i) {
    hosts.push_back(enet_host_create(nullptr, 1, 2, 0, 0));
    auto room = static_cast<enet_uint32>(firstRoom + i / kPlayersPerRoom);
    peers.push_back(enet_host_connect(hosts.back(), &target, 2, room));
  }
  auto poll = [&] {
    ENetEvent event;
    for (ENetHost* host : hosts) {
      while (enet_host_service(host, &event, 0) > 0) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        int32_t sent;
        std::memcpy(&sent, event.packet->data, 4);
        shard.latencies.us.push_back(NowUs() - epoch - sent);
        ++shard.delivered;
        enet_packet_destroy(event.packet);
      }
    }
  };
  auto settleEnd = phases.Next() + std::chrono::seconds(2);
  while (Clock::now() < settleEnd) poll();
  shard.latencies.us.clear();
  shard.delivered = 0;
  std::vector<uint8_t> packet(std::max<size_t>(payload, 4));
  auto measureEnd = phases.Next() + std::chrono::seconds(kSeconds);
  int tick = 0;
  for (auto next = NextTick(Clock::now()); Clock::now() < measureEnd;) {
    if (Clock::now() >= next) {
      for (size_t i = 0; i < peers.size(); ++i) {
        int32_t now = static_cast<int32_t>(NowUs() - epoch);
        std::memcpy(packet.data(), &now, 4);
        enet_peer_send(peers[i], 0,
                       enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
        if (tick % 2 == 0) {
          enet_peer_send(peers[i], 1, enet_packet_create(packet.data(), packet.size(), 0));
        }
        enet_host_flush(hosts[i]);
      }
      ++tick;
      next += std::chrono::milliseconds(50);
    }
    poll();
  }
  phases.Next();
  for (ENetHost* host : hosts) enet_host_destroy(host);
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
        if (event.type == ENET_EVENT_TYPE_CONNECT && event.data < kRooms) {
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
  int64_t epoch = NowUs();
  int threads = ClientThreads();
  Phases phases(threads + 1);
  std::vector<Shard> shards(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back(EchoShard, i, threads, port, payload, std::ref(phases), epoch,
                         std::ref(shards[static_cast<size_t>(i)]));
  }
  phases.Next();
  auto start = phases.Next();
  auto end = phases.Next();
  for (std::thread& t : workers) t.join();
  stop.store(true);
  server.join();
  enet_host_destroy(echo);
  return Merge(shards, std::chrono::duration<double>(end - start).count());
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
    state.counters["client_threads"] = ClientThreads();
  }
}
BENCHMARK(BM_RelayAgainstBareEcho)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
