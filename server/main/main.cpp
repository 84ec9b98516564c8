// cumbre-server: the room service and the text-chat service on one UDP port.
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"
#include "server/EnetServer.h"
#include "server/Server.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) {
  stopRequested.store(true);
}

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
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"cumbre-server: rooms, lobby and text chat over UDP"};
  server::EnetServerConfig net;
  server::ServerConfig config;
  std::string regions = "us,eu,asia";
  std::string level = "info";
  int timeoutMs = 10000;
  app.add_option("--port", net.port, "UDP port to listen on (0: any free port, printed)")
      ->required();
  // Every option after the port shows its default in --help.
  app.option_defaults()->always_capture_default();
  app.add_option("--bind", net.bind, "address to listen on");
  app.add_option("--regions", regions, "comma-separated region codes served");
  app.add_option("--max-ccu", config.maxCcu, "most users admitted at once (0: no limit)");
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
  app.add_option("--log-level", level, "trace, debug, info, warn, error or off");
  AddLimitOptions(app, config.limits);
  CLI11_PARSE(app, argc, argv);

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
  if (config.maxCcu > 0) net.maxPeers = std::min<size_t>(4095, config.maxCcu + 64);

  server::Server core(config);
  server::EnetServer transport(core);
  std::string error;
  if (!transport.Start(net, error)) {
    std::fprintf(stderr, "cumbre-server: %s\n", error.c_str());
    return 1;
  }
  core.SetOutput(&transport);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("cumbre-server listening on %s:%u\n", net.bind.c_str(), transport.port());
  std::fflush(stdout);

  transport.Run(stopRequested);
  core.Shutdown();
  for (int pass = 0; pass < 20 && core.peerCount() > 0; ++pass) transport.Pass(10);
  transport.Pass(50);
  std::printf("cumbre-server stopped\n");
  return 0;
}
