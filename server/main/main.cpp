// cumbre-server: the room service and the text-chat service on one UDP port.
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/net/HostPort.h"
#include "server/EnetServer.h"
#include "server/Server.h"
#include "server/directory/Directory.h"
#include "server/metrics/Metrics.h"

namespace {

// Set by the signal handler and polled by main's loop between passes, so all the shutdown work
// runs on the main thread and none of it inside the handler.
std::atomic<bool> stopRequested{false};

void OnSignal(int) {
  stopRequested.store(true);
}

// Empty items are dropped and spaces are kept: "us,,eu" gives "us" and "eu", and "us, eu" gives
// "us" and " eu". An empty list gives no regions, which main refuses.
std::vector<std::string> SplitRegions(const std::string& list) {
  std::vector<std::string> regions;
  std::stringstream in(list);
  for (std::string region; std::getline(in, region, ',');) {
    if (!region.empty()) regions.push_back(region);
  }
  return regions;
}

// What one client can make the server keep (server/Limits.h says why each default); main has
// every option show its default.
void AddLimitOptions(CLI::App& app, server::Limits& limits) {
  // Each option is bound to its field by reference, so the value already in the field is the
  // default shown, and the limits must stay alive until parsing is over.
  app.add_option("--max-property-bytes", limits.propertyTableBytes,
                 "encoded bytes of one player's or one room's property table")
      ->check(CLI::Range(size_t{64}, server::kMaxPropertyTableBytesSetting));
  app.add_option("--max-listed-property-bytes", limits.listedPropertyBytes,
                 "encoded bytes of the properties one room shows in the lobby")
      ->check(CLI::Range(size_t{64}, size_t{8192}));
  app.add_option("--max-buffered-calls", limits.bufferedCallsPerRoom,
                 "buffered remote calls one room keeps for late joiners");
  app.add_option("--max-buffered-calls-per-player", limits.bufferedCallsPerPlayer,
                 "buffered remote calls one player may keep in its room");
  app.add_option("--max-replay-bytes", limits.replayBytesPerRoom,
                 "encoded bytes of the instantiations and buffered calls one room keeps");
  app.add_option("--max-rooms-per-peer", limits.roomsCreatedPerPeer,
                 "rooms one connection may create over its life");
  app.add_option("--max-chat-channels", limits.chatChannelsPerUser,
                 "chat channels one user is subscribed to at once");
  app.add_option("--max-chat-history-bytes", limits.chatHistoryBytes,
                 "bytes of chat history the whole service keeps");
  app.add_option("--max-missed-bytes", limits.missedBytesPerPlayer,
                 "bytes of room messages kept for one player until its client acknowledges them "
                 "(with --player-ttl-ms)")
      ->check(CLI::Range(size_t{1024}, size_t{16} << 20));
  app.add_option("--max-directory-rooms", limits.directoryRoomsPerServer,
                 "rooms one server publishes in the directory, and reads of each other server")
      ->check(CLI::Range(size_t{1}, size_t{100000}));
  // The burst holds at least one frame of the largest size, or such a frame never passes.
  constexpr size_t kLargestFrame = engine::net::kMaxVoiceFrameBytes + server::kVoiceFrameCost;
  app.add_option("--voice-bytes-per-second", limits.voiceBytesPerSecond,
                 "voice one player may send, in bytes a second (each frame counts 20 more)")
      ->check(CLI::Range(size_t{1000}, size_t{64000}));
  app.add_option("--voice-burst-bytes", limits.voiceBurstBytes,
                 "voice bytes one player may send at once above that rate")
      ->check(CLI::Range(kLargestFrame, size_t{64000}));
}

// The steady clock never jumps when the wall clock is set, which the heartbeat and snapshot
// schedules rely on. Its values mean something only as differences within this process.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The flags of the shared lobby directory and the metrics page.
struct ServiceOptions {
  std::string directory;
  std::string publicAddress;
  int64_t heartbeatMs = 1000;
  int64_t expiryMs = 3000;
  std::string metrics;
  std::string logFormat = "text";
};

// Binds the flags to the fields of ServiceOptions. The ranges here check each number by itself;
// MakeDirectory checks how the heartbeat and the expiry relate, and the addresses are parsed after
// the command line has been read.
void AddServiceOptions(CLI::App& app, ServiceOptions& options) {
  app.add_option(
      "--directory", options.directory,
      "redis://HOST:PORT of the lobby directory shared with other servers (empty: none)");
  app.add_option("--public-address", options.publicAddress,
                 "HOST:PORT other servers send clients to (empty: the bind address and port)");
  app.add_option("--directory-heartbeat-ms", options.heartbeatMs,
                 "how often this server refreshes and reads the directory")
      ->check(CLI::Range(int64_t{50}, int64_t{60000}));
  app.add_option("--directory-expiry-ms", options.expiryMs,
                 "silence after which a server and its rooms leave the directory")
      ->check(CLI::Range(int64_t{150}, int64_t{600000}));
  app.add_option("--metrics", options.metrics,
                 "HOST:PORT to serve Prometheus metrics on, at /metrics (port 0: any, printed)");
  app.add_option("--log-format", options.logFormat, "text, or json: one JSON object a line")
      ->check(CLI::IsMember({"text", "json"}));
}

// The directory the flags ask for; nothing (with the reason in `error`) when they are wrong.
std::unique_ptr<server::Directory> MakeDirectory(const ServiceOptions& options,
                                                 const server::ServerConfig& config,
                                                 const std::string& bind, uint16_t port,
                                                 std::string& error) {
  // The checks run in order and the first that fails fills `error`; main prints it and exits with
  // 2, as for any other wrong flag.
  auto redis = server::ParseRedisUrl(options.directory);
  if (!redis) {
    error = "--directory: \"" + options.directory + "\" is not redis://HOST:PORT";
    return nullptr;
  }
  // Without --public-address the server announces the address it is bound to. The port is the one
  // the transport really got, so --port 0 works here too.
  std::string own =
      options.publicAddress.empty() ? bind + ":" + std::to_string(port) : options.publicAddress;
  auto address = engine::net::ParseHostPort(own);
  // The wildcard address means "all interfaces" to a listening socket but leads nowhere for a
  // client on another machine, so it cannot be the address that other servers hand out.
  if (!address || address->host == "0.0.0.0") {
    error = "--public-address: \"" + own +
            "\" is not a HOST:PORT other servers' clients can reach (needed when binding to all "
            "addresses)";
    return nullptr;
  }
  // The record must outlive the gap between two refreshes with time to spare, or a healthy server
  // would drop out of the directory between beats. With a heartbeat of 1000 ms, an expiry of 1999
  // is refused and 2000 passes.
  if (options.expiryMs < 2 * options.heartbeatMs) {
    error = "--directory-expiry-ms: must be at least twice --directory-heartbeat-ms";
    return nullptr;
  }
  // timeoutMs is not given, so it keeps the default from DirectoryConfig; no flag sets it.
  server::DirectoryConfig directory{*redis, *address, config.regions, options.heartbeatMs,
                                    options.expiryMs};
  // Directory keeps a reference to the limits, not a copy, so `config` must outlive it. In main it
  // does: `config` is declared first and so destroyed last.
  return std::make_unique<server::Directory>(directory, config.limits);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"cumbre-server: rooms, lobby and text chat over UDP"};
  server::EnetServerConfig net;
  server::ServerConfig config;
  std::string regions = "us,eu,asia";
  std::string level = "info";
  int timeoutMs = 10000;
  // Declared before the option defaults change below, because a required option has no default
  // worth showing.
  app.add_option("--port", net.port, "UDP port to listen on (0: any free port, printed)")
      ->required();
  // Every option after the port shows its default in --help.
  app.option_defaults()->always_capture_default();
  app.add_option("--bind", net.bind, "address to listen on");
  app.add_option("--regions", regions, "comma-separated region codes served");
  app.add_option("--max-ccu", config.maxCcu, "most users admitted at once (0: no limit)");
  // Parsed into a local because two configurations need the value in different types: the core's
  // and the transport's are both set from it below.
  app.add_option("--timeout-ms", timeoutMs, "silence after which a peer is dropped")
      ->check(CLI::Range(100, 600000));
  app.add_option("--operation-rate", config.operationLimit, "messages a peer may send a second")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--operation-burst", config.operationBurst,
                 "messages a peer may send at once (0: one second's worth)")
      ->check(CLI::Range(0, 1000000));
  app.add_option("--chat-history", config.chatHistory, "messages each chat channel keeps");
  app.add_option("--send-interval-ms", config.sendIntervalMs,
                 "0: forward at the end of each pass; else at most this often")
      ->check(CLI::Range(0, 1000));
  app.add_option("--player-ttl-ms", config.playerTtlMs,
                 "how long a dropped player keeps its seat for a rejoin (0: it leaves at once)")
      ->check(CLI::Range(int64_t{0}, int64_t{600000}));
  app.add_option("--log-level", level, "trace, debug, info, warn, error or off");
  AddLimitOptions(app, config.limits);
  ServiceOptions service;
  AddServiceOptions(app, service);
  // This macro returns from main by itself, for --help as well as for a bad option, so nothing
  // below runs in those cases.
  CLI11_PARSE(app, argc, argv);
  // Set first, so that whatever is logged from here on has the chosen format.
  if (service.logFormat == "json") engine::log::SetFormat(engine::log::Format::Json);
  std::optional<engine::net::HostPort> metricsAddress;
  if (!service.metrics.empty()) {
    metricsAddress = engine::net::ParseHostPort(service.metrics, true);
    if (!metricsAddress) {
      std::fprintf(stderr, "--metrics: \"%s\" is not HOST:PORT\n", service.metrics.c_str());
      return 2;
    }
  }

  // Filled by ParseLevel; it is read only after that call has succeeded.
  engine::log::Level parsed;
  if (!engine::log::ParseLevel(level, parsed)) {
    std::fprintf(stderr, "--log-level: \"%s\" is not a level\n", level.c_str());
    return 2;
  }
  engine::log::SetLevel(parsed);
  config.regions = SplitRegions(regions);
  if (config.regions.empty()) {
    std::fprintf(stderr, "--regions: at least one region code is needed\n");
    return 2;
  }
  config.timeoutMs = timeoutMs;
  net.timeoutMs = static_cast<uint32_t>(timeoutMs);
  // The transport accepts 64 connections more than there are user places, up to 4095 in all: a
  // limit of 100 users gives 164 peers, one of 5000 gives 4095. With no user limit the transport's
  // own default stands.
  if (config.maxCcu > 0) net.maxPeers = std::min<size_t>(4095, config.maxCcu + 64);

  server::Server core(config);
  // The meter sits between the transport and the core only when metrics are served.
  std::optional<server::Meter> meter;
  // With metrics on, the meter stands in both directions: events go from transport to meter to
  // core, and output from core to meter to transport. Without them, core and transport are joined
  // directly.
  if (metricsAddress) meter.emplace(core);
  // The two branches have different types, so one is cast to the interface they share. The meter
  // is declared before the transport, which therefore never outlives the handler it refers to.
  server::EnetServer transport(meter ? static_cast<engine::net::ServerHandler&>(*meter) : core);
  std::string error;
  // From here on, exit code 1 means that a port could not be opened, and 2 that a flag is wrong.
  if (!transport.Start(net, error)) {
    std::fprintf(stderr, "cumbre-server: %s\n", error.c_str());
    return 1;
  }
  core.SetOutput(meter ? static_cast<engine::net::ServerOutput*>(&*meter) : &transport);
  // Goodbyes go straight to the core, past the meter, so their handling is not part of the
  // measured time.
  transport.OnGoodbye([&core](engine::net::PeerId peer) { core.NoteGoodbye(peer); });
  if (meter) meter->SetOutput(&transport);
  std::unique_ptr<server::Directory> directory;
  if (!service.directory.empty()) {
    // This must come after Start: with --port 0 the transport has no port number to announce until
    // it is bound.
    directory = MakeDirectory(service, config, net.bind, transport.port(), error);
    if (!directory) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    // The core gets a bare pointer; main stays the owner.
    core.rooms().SetDirectory(directory.get());
  }
  std::unique_ptr<server::MetricsServer> metrics;
  if (metricsAddress) {
    metrics = std::make_unique<server::MetricsServer>();
    if (!metrics->Start(*metricsAddress, error)) {
      std::fprintf(stderr, "cumbre-server: %s\n", error.c_str());
      return 1;
    }
  }
  // The handlers are in place before the listening line is printed, so a parent process that waits
  // for that line can stop the server cleanly at once.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("cumbre-server listening on %s:%u\n", net.bind.c_str(), transport.port());
  if (metrics) {
    std::printf("cumbre-server metrics on http://%s:%u/metrics\n", metricsAddress->host.c_str(),
                metrics->port());
  }
  // Output to a pipe or file is buffered in blocks; without the flush, a program that waits for
  // the printed port might not see it while the server runs.
  std::fflush(stdout);

  // Snapshots for the metrics page go over this often.
  constexpr int64_t kSnapshotMs = 100;
  int64_t nextSnapshot = 0;
  while (!stopRequested.load()) {
    transport.Pass(5);
    int64_t now = NowMs();
    // Called at every pass, although the directory does its exchange only at heartbeats. It runs
    // on this thread, so a slow Redis holds up the next pass for as long as its timeouts allow.
    if (directory) directory->Tick(now, core.rooms());
    if (!metrics || now < nextSnapshot) continue;
    // Counted from now and not from the previous due time, so a long pass is followed by one
    // snapshot and not by a run of late ones. The start value of 0 makes the first pass publish.
    nextSnapshot = now + kSnapshotMs;
    // The meter exists whenever `metrics` does, since both depend on metricsAddress.
    server::MetricsSnapshot snapshot = meter->Snapshot(core);
    // Left unset without a directory, and the page then omits the gauge instead of showing 0.
    if (directory) snapshot.directoryReachable = directory->reachable();
    metrics->Publish(std::move(snapshot));
  }
  core.Shutdown();
  // Gives the peers up to 20 passes to go, and stops early once none is left. The pass after it
  // runs in either case, so what is still queued gets another chance to leave.
  for (int pass = 0; pass < 20 && core.peerCount() > 0; ++pass) transport.Pass(10);
  transport.Pass(50);
  // Comes last, once the clients have been dealt with. Other servers then see this one go at their
  // next read, without waiting for its record to expire.
  if (directory) directory->Withdraw();
  std::printf("cumbre-server stopped\n");
  return 0;
}
