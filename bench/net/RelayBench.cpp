// The room service under rooms of clients that each send calls and stream updates at fixed rates
// (by default 100 rooms of 8, 20 calls and 10 updates a second; --rooms, --players, --calls and
// --streams change them, so the curve of rooms against server CPU and latency can be drawn),
// against a bare ENet fan-out echo of the same packets, in one run:
//  - memory: cumbre-server itself, its resident memory per room once every client is seated;
//  - relay: the same service on a thread of this process with a RelayTap, which times each
//    relayed message from its arrival to its forwarded datagram being handed to ENet; the
//    clients' own trip (end to end) is reported for information only;
//  - echo: the throughput the relay is compared with.
// Client threads sleep between their service rounds instead of spinning, so the client side
// leaves the cores to the server.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "bench/net/Clocks.h"
#include "bench/net/TimedServer.h"
#include "engine/core/Log.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/net/EnetLibrary.h"
#include "engine/net/RoomClient.h"
#include "tests/support/ServerProcess.h"

namespace {

using namespace engine;
using namespace engine::net;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The load, from the command line.
struct Load {
  int rooms = 100;
  int players = 8;
  int calls = 20;          // remote calls a second from each client
  int streams = 10;        // state-stream updates a second from each client
  int sendIntervalMs = 0;  // the server's --send-interval-ms
  // A room client's longest sleep between service rounds: what it adds to the trip it measures,
  // and how often its ENet host acknowledges what it got (a game services once a frame).
  int frameMs = 1;
  milliseconds ServiceRound() const { return milliseconds(frameMs); }
  bool memory = true;
  bool echo = true;
  milliseconds Tick() const { return milliseconds(1000 / calls); }
  double Offered() const {
    return static_cast<double>(rooms) * players * (players - 1) * (calls + streams);
  }
};
Load load;

constexpr auto kSettle = seconds(1);
constexpr auto kMeasure = seconds(5);
// Client threads run at this niceness.
constexpr int kClientNice = 5;
// The tap's storage: a forwarded datagram carries one or a few messages of about 25 bytes.
constexpr size_t kTapBytes = size_t{48} << 20;
constexpr size_t kTapDatagrams = size_t{1} << 20;

// Microseconds since the run began: small enough for the int32 values a message carries.
int32_t StampUs() {
  static const int64_t epoch = bench::NowNs();
  return static_cast<int32_t>((bench::NowNs() - epoch) / 1000);
}

struct Latencies {
  std::vector<int64_t> values;
  double Percentile(double p) {
    if (values.empty()) return 0;
    auto at =
        values.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return static_cast<double>(*at);
  }
};

using testsupport::ServerProcess;

// Calls and stream updates carry [stamp, seat]: the stamp times the trip, and with the seat it
// names the message for the tap.
ValueList Stamped(int32_t seat) {
  return {Value(StampUs()), Value(seat)};
}

// Every view's calls and stream values on one client feed its thread's latency record.
class Probe : public ViewHandler {
 public:
  Probe(Latencies& l, uint64_t& count, int32_t seat) : latencies_(l), count_(count), seat_(seat) {}
  void OnRemoteCall(const std::string&, const ValueList& args, const Sender&) override {
    Record(args.empty() ? Value() : args[0]);
  }
  void OnSerialize(StateStream& stream, const Sender*) override {
    if (!stream.IsWriting()) {
      Record(stream.ReceiveNext());
      return;
    }
    for (Value& v : Stamped(seat_)) stream.SendNext(std::move(v));
  }

 private:
  void Record(const Value& sent) {
    ++count_;
    latencies_.values.push_back(StampUs() - sent.AsInt());
  }
  Latencies& latencies_;
  uint64_t& count_;
  int32_t seat_;
};

struct Result {
  double perSecond = 0, median = 0, p99 = 0, clientCores = 0;
  size_t ready = 0;  // clients in their rooms (connected, for the echo) when measuring began
};

// Rooms are dealt whole to the client threads (one per spare core, at most 8).
int ClientThreads() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 2, 1, 8);
}

// The rooms [first, first + count) of thread `index`.
std::pair<int, int> RoomsOf(int index, int threads) {
  int first = load.rooms * index / threads;
  return {first, load.rooms * (index + 1) / threads - first};
}

// The next point of the tick grid that the room clients' send ticks sit on too.
Clock::time_point NextTick(Clock::time_point now) {
  auto ms = std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count();
  return Clock::time_point(milliseconds((ms / load.Tick().count() + 1) * load.Tick().count()));
}

// What one thread measured.
struct Shard {
  Latencies latencies;
  uint64_t delivered = 0;
  double cpuSeconds = 0;
  size_t ready = 0;
};

// The phases every thread goes through together: seated, measuring, done. The barrier's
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
  double cpu = 0;
  Result result;
  for (Shard& s : shards) {
    all.values.insert(all.values.end(), s.latencies.values.begin(), s.latencies.values.end());
    delivered += s.delivered;
    cpu += s.cpuSeconds;
    result.ready += s.ready;
  }
  result.perSecond = static_cast<double>(delivered) / seconds;
  result.median = all.Percentile(0.5) / 1000.0;
  result.p99 = all.Percentile(0.99) / 1000.0;
  result.clientCores = cpu / seconds;
  return result;
}

// How long the clients settle and then measure.
struct Durations {
  Clock::duration settle{}, measure{};
};

// What the main thread does at each phase change of the client threads.
struct PhaseHooks {
  std::function<void()> seated = [] {};
  std::function<void(bool)> measuring = [](bool) {};
};

// Runs `shard(index, threads, phases, shard)` on every client thread, the main thread joining
// the phases for `hooks`; the result is over the measured phase.
template <class ShardFn>
Result RunShards(ShardFn shard, const PhaseHooks& hooks) {
  int threads = ClientThreads();
  Phases phases(threads + 1);
  std::vector<Shard> shards(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&, i] {
      // Below the server in the scheduler's eyes: a client waking every round must not take
      // the server's core.
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kClientNice);
      shard(i, threads, phases, shards[static_cast<size_t>(i)]);
    });
  }
  phases.Next();
  hooks.seated();
  auto start = phases.Next();
  hooks.measuring(true);
  auto end = phases.Next();
  hooks.measuring(false);
  for (std::thread& t : workers) t.join();
  return Merge(shards, std::chrono::duration<double>(end - start).count());
}

// One thread's room clients: seated in their rooms, then sending on the tick grid.
class RoomSeats {
 public:
  RoomSeats(int index, int threads, const RegionSettings& regions, Shard& shard) {
    auto [firstRoom, rooms] = RoomsOf(index, threads);
    seats_.resize(static_cast<size_t>(rooms * load.players));
    for (size_t i = 0; i < seats_.size(); ++i) {
      Seat& s = seats_[i];
      s.number = firstRoom * load.players + static_cast<int32_t>(i);
      s.room = std::make_unique<RoomClient>(std::make_unique<EnetClientTransport>(regions));
      s.probe = std::make_unique<Probe>(shard.latencies, shard.delivered, s.number);
      RoomClient* room = s.room.get();
      room->SetSerializationRate(load.streams);
      room->SetSendRate(std::max(load.calls, load.streams));
      Probe* probe = s.probe.get();
      room->SetInstantiateHook(
          [room, probe](const Instantiation& inst) { room->RegisterView(inst.viewId, probe); });
    }
  }

  // The first seat of each room creates it by name and the others join it then, so every
  // room is whole. False when a client did not make it into its room in time.
  bool TakeSeats() {
    for (Seat& s : seats_) s.room->Connect({"us", "1", fmt::format("p{}", s.number)});
    if (!ServiceUntil([](const Seat& s) { return s.room->IsConnected(); })) return false;
    RoomOptions options;
    options.maxPlayers = load.players;
    options.properties = {{"G", 0}, {"R", 1}};
    for (Seat& s : seats_) {
      if (s.First()) s.room->CreateRoom(s.RoomName(), options);
    }
    if (!ServiceUntil([](const Seat& s) { return !s.First() || s.room->InRoom(); })) return false;
    for (Seat& s : seats_) {
      if (!s.First()) s.room->JoinRoom(s.RoomName());
    }
    if (!ServiceUntil([](const Seat& s) { return s.room->InRoom(); })) return false;
    for (Seat& s : seats_) s.view = s.room->Instantiate("Player", {}, kIdentity);
    return true;
  }

  // How many clients are in their rooms.
  size_t Seated() const {
    return std::count_if(seats_.begin(), seats_.end(),
                         [](const Seat& s) { return s.room->InRoom(); });
  }
  size_t size() const { return seats_.size(); }

  // Services the clients until `end`, sending a call from each at every tick when `calling`.
  void Run(Clock::time_point end, bool calling) {
    for (auto tick = NextTick(Clock::now()); Clock::now() < end;) {
      if (Clock::now() >= tick) {
        if (calling) Call();
        tick += load.Tick();
      }
      ServiceAll();
      std::this_thread::sleep_until(std::min({tick, Clock::now() + load.ServiceRound(), end}));
    }
  }

  void Leave() {
    for (Seat& s : seats_) s.room->Disconnect();
  }

 private:
  struct Seat {
    int32_t number = 0;
    std::unique_ptr<RoomClient> room;
    std::unique_ptr<Probe> probe;
    int32_t view = 0;
    bool First() const { return number % load.players == 0; }
    std::string RoomName() const { return "room" + std::to_string(number / load.players); }
  };

  void Call() {
    for (Seat& s : seats_) s.room->Rpc(s.view, "Step", RpcTarget::Others, Stamped(s.number));
  }

  void ServiceAll() {
    for (Seat& s : seats_) s.room->Service();
  }

  template <class Test>
  bool ServiceUntil(Test test) {
    for (auto deadline = Clock::now() + seconds(20); Clock::now() < deadline;) {
      ServiceAll();
      if (std::all_of(seats_.begin(), seats_.end(), test)) return true;
      std::this_thread::sleep_for(load.ServiceRound());
    }
    return false;
  }

  std::vector<Seat> seats_;
};

// The room clients of all threads against the server at `port`.
Result DriveRooms(uint16_t port, Durations durations, const PhaseHooks& hooks) {
  RegionSettings regions;
  regions.Set("us", {"127.0.0.1", port});
  auto shard = [&regions, durations](int index, int threads, Phases& phases, Shard& out) {
    RoomSeats seats(index, threads, regions, out);
    if (!seats.TakeSeats()) {
      log::Error("relay bench: client thread {}: {} of {} clients seated", index, seats.Seated(),
                 seats.size());
    }
    out.ready = seats.Seated();
    seats.Run(phases.Next() + durations.settle, false);
    out.latencies.values.clear();
    out.delivered = 0;
    bench::ThreadUsage atStart = bench::UsageOfThisThread();
    seats.Run(phases.Next() + durations.measure, true);
    out.cpuSeconds = (bench::UsageOfThisThread() - atStart).cpuSeconds;
    phases.Next();
    seats.Leave();
  };
  return RunShards(shard, hooks);
}

// cumbre-server's resident memory per room, once every client is seated.
double ServerKbPerRoom() {
  ServerProcess server("error");
  if (server.port() == 0) {
    log::Error("relay bench: cumbre-server did not start");
    return 0;
  }
  double before = server.RssKb();
  double perRoom = 0;
  PhaseHooks hooks;
  hooks.seated = [&] { perRoom = (server.RssKb() - before) / load.rooms; };
  Result seated = DriveRooms(server.port(), {}, hooks);
  if (seated.ready < static_cast<size_t>(load.rooms * load.players)) {
    log::Error("relay bench: memory taken with {} clients seated", seated.ready);
  }
  return perRoom;
}

struct Relay {
  Result trip;
  bench::RelayedTimes added;
  double serverCores = 0;
  long serverPreempted = 0;
};

Relay RunRelay() {
  server::ServerConfig config;
  config.sendIntervalMs = load.sendIntervalMs;
  bench::TimedServer server(kTapBytes, kTapDatagrams, config);
  std::string error;
  if (!server.Start(error)) {
    log::Error("relay bench: {}", error);
    return {};
  }
  PhaseHooks hooks;
  hooks.measuring = [&](bool on) { server.SetRecording(on); };
  Relay relay;
  relay.trip = DriveRooms(server.port(), {kSettle, kMeasure}, hooks);
  relay.added = server.Finish();
  relay.serverCores =
      server.RecordedUsage().cpuSeconds / std::chrono::duration<double>(kMeasure).count();
  relay.serverPreempted = server.RecordedUsage().preempted;
  return relay;
}

// Services one host, which also sends what it queued; `onReceive` sees every packet.
template <class OnReceive>
void Drain(ENetHost* host, OnReceive& onReceive) {
  ENetEvent event;
  while (enet_host_service(host, &event, 0) > 0) {
    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
    onReceive(event.packet);
    enet_packet_destroy(event.packet);
  }
}

// Waits on all the hosts at once until one has input or `until` comes, then drains those that
// have. ENet's own socket sets cannot hold descriptors past FD_SETSIZE, so this is poll(2).
template <class OnReceive>
void DrainReady(const std::vector<ENetHost*>& hosts, std::vector<pollfd>& fds,
                Clock::time_point until, OnReceive& onReceive) {
  auto wait = std::max(until - Clock::now(), Clock::duration::zero());
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
  timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  if (ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents & POLLIN) Drain(hosts[i], onReceive);
  }
}

// A thread's echo clients: one host each, connected with its room as the connect data. Every
// host is serviced at each tick, so ENet's resends and acknowledgements never wait for input.
void EchoShard(int index, int threads, uint16_t port, size_t payload, Phases& phases,
               Shard& shard) {
  auto [firstRoom, rooms] = RoomsOf(index, threads);
  ENetAddress target{};
  enet_address_set_host(&target, "127.0.0.1");
  target.port = port;
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;
  std::vector<pollfd> fds;
  for (int i = 0; i < rooms * load.players; ++i) {
    hosts.push_back(enet_host_create(nullptr, 1, 2, 0, 0));
    auto room = static_cast<enet_uint32>(firstRoom + i / load.players);
    peers.push_back(enet_host_connect(hosts.back(), &target, 2, room));
    fds.push_back({hosts.back()->socket, POLLIN, 0});
  }
  auto record = [&](const ENetPacket* packet) {
    int32_t sent;
    std::memcpy(&sent, packet->data, 4);
    shard.latencies.values.push_back(StampUs() - sent);
    ++shard.delivered;
  };
  std::vector<uint8_t> packet(std::max<size_t>(payload, 4));
  auto run = [&](Clock::time_point end, bool sending) {
    int tick = 0;
    for (auto next = NextTick(Clock::now()); Clock::now() < end;) {
      if (Clock::now() >= next) {
        for (size_t i = 0; sending && i < peers.size(); ++i) {
          int32_t now = StampUs();
          std::memcpy(packet.data(), &now, 4);
          enet_peer_send(
              peers[i], 0,
              enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
          if (tick % std::max(1, load.calls / load.streams) == 0) {
            enet_peer_send(peers[i], 1, enet_packet_create(packet.data(), packet.size(), 0));
          }
        }
        for (ENetHost* host : hosts) Drain(host, record);
        ++tick;
        next += load.Tick();
      }
      DrainReady(hosts, fds, std::min(next, end), record);
    }
  };
  run(phases.Next() + kSettle, false);
  shard.ready = std::count_if(peers.begin(), peers.end(), [](const ENetPeer* peer) {
    return peer->state == ENET_PEER_STATE_CONNECTED;
  });
  shard.latencies.values.clear();
  shard.delivered = 0;
  bench::ThreadUsage atStart = bench::UsageOfThisThread();
  run(phases.Next() + kMeasure, true);
  shard.cpuSeconds = (bench::UsageOfThisThread() - atStart).cpuSeconds;
  phases.Next();
  for (ENetHost* host : hosts) enet_host_destroy(host);
}

Result RunEcho(size_t payload) {
  EnsureEnet();
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* echo = enet_host_create(&address, load.rooms * load.players + 16, 2, 0, 0);
  if (!echo) {
    log::Error("relay bench: the echo host could not be created");
    return {};
  }
  uint16_t port = echo->address.port;
  std::atomic<bool> stop{false};
  std::thread server([&] {
    std::vector<std::vector<ENetPeer*>> rooms(static_cast<size_t>(load.rooms));
    ENetEvent event;
    while (!stop.load()) {
      int got = enet_host_service(echo, &event, 5);
      while (got > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT &&
            event.data < static_cast<enet_uint32>(load.rooms)) {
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
  auto shard = [port, payload](int index, int threads, Phases& phases, Shard& out) {
    EchoShard(index, threads, port, payload, phases, out);
  };
  Result result = RunShards(shard, {});
  stop.store(true);
  server.join();
  enet_host_destroy(echo);
  return result;
}

struct Summary {
  double kbPerRoom = 0;
  Relay relay;
  Result echo;
  double addedMedian = 0, addedP99 = 0, flushedMedian = 0, flushedP99 = 0;
  double calmMedian = 0, calmP99 = 0;
  uint64_t timed = 0;
  bool ran = false;
};
Summary summary;

// Milliseconds of the median and p99 of nanosecond times.
std::pair<double, double> MedianAndP99Ms(std::vector<int64_t> ns) {
  Latencies l{std::move(ns)};
  double median = l.Percentile(0.5) / 1e6;
  return {median, l.Percentile(0.99) / 1e6};
}

void BM_RelayAgainstBareEcho(benchmark::State& state) {
  for (auto _ : state) {
    if (load.memory) summary.kbPerRoom = ServerKbPerRoom();
    summary.relay = RunRelay();
    size_t payload = EncodeMessage(msg::Rpc{1001, "Step", RpcTarget::Others, Stamped(799)}).size();
    if (load.echo) summary.echo = RunEcho(payload);
    summary.ran = true;
  }
  const bench::RelayedTimes& added = summary.relay.added;
  summary.timed = added.handedNs.size();
  std::tie(summary.addedMedian, summary.addedP99) = MedianAndP99Ms(added.handedNs);
  std::tie(summary.flushedMedian, summary.flushedP99) = MedianAndP99Ms(added.flushedNs);
  std::tie(summary.calmMedian, summary.calmP99) = MedianAndP99Ms(added.calmHandedNs);
  const Result& relay = summary.relay.trip;
  state.counters["relay_per_s"] = relay.perSecond;
  state.counters["echo_per_s"] = summary.echo.perSecond;
  state.counters["throughput_ratio"] =
      summary.echo.perSecond > 0 ? relay.perSecond / summary.echo.perSecond : 0;
  state.counters["server_added_median_ms"] = summary.addedMedian;
  state.counters["server_added_p99_ms"] = summary.addedP99;
  state.counters["relay_trip_p99_ms"] = relay.p99;
  state.counters["server_kb_per_room"] = summary.kbPerRoom;
}
BENCHMARK(BM_RelayAgainstBareEcho)->Iterations(1)->Unit(benchmark::kSecond);

const char* Verdict(bool met) {
  return met ? "met" : "NOT met";
}

void PrintSummary() {
  if (!summary.ran) return;
  const Result& relay = summary.relay.trip;
  const Result& echo = summary.echo;
  const bench::RelayedTimes& added = summary.relay.added;
  double ratio = echo.perSecond > 0 ? relay.perSecond / echo.perSecond : 0;
  double offered = load.Offered();
  fmt::print(
      "\n{} rooms x {} clients, {} calls + {} stream updates a second each; {:.0f} "
      "deliveries/s offered\n",
      load.rooms, load.players, load.calls, load.streams, offered);
  fmt::print("{:<40}{:>16}{:>16}   {}\n", "", "relay", "bare echo", "target");
  fmt::print("{:<40}{:>16.0f}{:>16.0f}   ratio {:.3f} >= 0.70: {}\n", "deliveries/s",
             relay.perSecond, echo.perSecond, ratio, Verdict(ratio >= 0.7));
  fmt::print("{:<40}{:>16}{:>16}   p99 < 2 ms: {}\n", "server added, median / p99 (ms)",
             fmt::format("{:.3f} / {:.3f}", summary.addedMedian, summary.addedP99), "",
             Verdict(summary.timed > 0 && summary.addedP99 < 2.0));
  fmt::print("{:<40}{:>16}{:>16}   {} of {} passes preempted\n",
             "  ... in passes never preempted (ms)",
             fmt::format("{:.3f} / {:.3f}", summary.calmMedian, summary.calmP99), "",
             added.preemptedPasses, added.passes);
  fmt::print("{:<40}{:>16}{:>16}   (information)\n", "  ... until its pass's flush ends (ms)",
             fmt::format("{:.3f} / {:.3f}", summary.flushedMedian, summary.flushedP99), "");
  fmt::print("{:<40}{:>16}{:>16}   (information)\n", "end to end, median / p99 (ms)",
             fmt::format("{:.2f} / {:.2f}", relay.median, relay.p99),
             fmt::format("{:.2f} / {:.2f}", echo.median, echo.p99));
  fmt::print("{:<40}{:>16.1f}{:>16}   < 64 KB: {}\n", "server memory per room (KB)",
             summary.kbPerRoom, "", Verdict(summary.kbPerRoom < 64));
  fmt::print("{:<40}{:>16}{:>16}\n", "clients seated / connected", relay.ready, echo.ready);
  fmt::print("{:<40}{:>16.2f}{:>16.2f}\n", "client threads' CPU (cores)", relay.clientCores,
             echo.clientCores);
  fmt::print("{:<40}{:>16.2f}   preempted {} times\n", "server thread's CPU (cores)",
             summary.relay.serverCores, summary.relay.serverPreempted);
  fmt::print("{:<40}{:>16}   {} arrived, {} forwarded unmatched{}\n", "relayed messages timed",
             summary.timed, added.arrived, added.unmatched,
             added.overflowed ? ", tap storage ran out" : "");
  // One point of the curve, for a script that runs the benchmark at several room counts.
  fmt::print(
      "curve rooms={} send_interval_ms={} client_frame_ms={} offered_per_s={:.0f} "
      "delivered_per_s={:.0f} "
      "server_cores={:.2f} "
      "added_median_ms={:.3f} added_p99_ms={:.3f} trip_p99_ms={:.2f}\n",
      load.rooms, load.sendIntervalMs, load.frameMs, offered, relay.perSecond,
      summary.relay.serverCores, summary.addedMedian, summary.addedP99, relay.p99);
}

}  // namespace

// Takes this benchmark's own flags out of argv: --rooms=N --players=N --calls=N --streams=N
// --send-interval-ms=N --client-frame-ms=N --no-memory --no-echo. False, with a line on stderr, for
// a value out of range.
bool TakeLoadFlags(int& argc, char** argv) {
  struct Flag {
    const char* name;
    int* value;
    int min, max;
  };
  const Flag flags[] = {{"--rooms=", &load.rooms, 1, 4000},
                        {"--players=", &load.players, 2, 255},
                        {"--calls=", &load.calls, 1, 1000},
                        {"--streams=", &load.streams, 1, 1000},
                        {"--send-interval-ms=", &load.sendIntervalMs, 0, 1000},
                        {"--client-frame-ms=", &load.frameMs, 1, 100}};
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool taken = arg == "--no-memory" || arg == "--no-echo";
    if (arg == "--no-memory") load.memory = false;
    if (arg == "--no-echo") load.echo = false;
    for (const Flag& flag : flags) {
      if (arg.rfind(flag.name, 0) != 0) continue;
      taken = true;
      int value = std::atoi(arg.c_str() + std::strlen(flag.name));
      if (value < flag.min || value > flag.max) {
        fmt::print(stderr, "{}: {} is outside {}..{}\n", arg, value, flag.min, flag.max);
        return false;
      }
      *flag.value = value;
    }
    if (!taken) argv[kept++] = argv[i];
  }
  argc = kept;
  return true;
}

int main(int argc, char** argv) {
  log::SetLevel(log::Level::Error);
  if (!TakeLoadFlags(argc, argv)) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
