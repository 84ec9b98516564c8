#pragma once
// What `cumbre-server --metrics HOST:PORT` serves: Prometheus text over HTTP. The server thread
// measures (Meter sits between the transport and the server core, counting bytes and timing
// each pass) and hands a snapshot over now and then; the HTTP thread only renders the last one.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/HostPort.h"
#include "engine/net/Transport.h"

namespace httplib {
class Server;
}

namespace server {

class Server;

// Upper bounds, in seconds, of the tick-time histogram's buckets (the last is +Inf).
inline constexpr std::array<double, 10> kTickBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                        0.005,  0.01,    0.025,  0.05,  0.1};

struct TickHistogram {
  std::array<uint64_t, kTickBuckets.size() + 1> counts{};  // per bucket, not cumulative
  double sumSeconds = 0;
  uint64_t count = 0;
  void Observe(double seconds);
};

struct MetricsSnapshot {
  size_t rooms = 0;
  size_t players = 0;
  size_t peers = 0;
  uint64_t messagesIn = 0, messagesOut = 0;
  uint64_t bytesIn = 0, bytesOut = 0;
  uint64_t datagramsIn = 0, datagramsOut = 0;
  uint64_t malformed = 0;
  std::map<std::string, uint64_t> refusals;     // by reason
  std::map<std::string, uint64_t> disconnects;  // by cause
  TickHistogram tick;
  std::optional<bool> directoryReachable;  // with a directory only
};

std::string RenderMetrics(const MetricsSnapshot& snapshot);

// Between the transport and the server core: counts the bytes each way and times the server's
// work in each pass (the handling of what arrived and the flush), not the wait for input.
class Meter : public engine::net::ServerHandler, public engine::net::ServerOutput {
 public:
  explicit Meter(engine::net::ServerHandler& inner) : inner_(inner) {}
  void SetOutput(engine::net::ServerOutput* output) { output_ = output; }

  void OnPeerConnected(engine::net::PeerId peer, int64_t nowMs) override;
  void OnPeerDatagram(engine::net::PeerId peer, engine::net::Channel channel,
                      std::span<const uint8_t> data, int64_t nowMs) override;
  void OnPeerDisconnected(engine::net::PeerId peer, int64_t nowMs) override;
  void Flush(int64_t nowMs) override;
  void Send(engine::net::PeerId peer, engine::net::Channel channel,
            engine::net::Bytes datagram) override;
  void Disconnect(engine::net::PeerId peer, engine::net::DisconnectCause cause) override;

  // What the core and this meter counted so far.
  MetricsSnapshot Snapshot(const Server& core) const;

 private:
  template <class F>
  void Timed(F&& work);

  engine::net::ServerHandler& inner_;
  engine::net::ServerOutput* output_ = nullptr;
  uint64_t bytesIn_ = 0, bytesOut_ = 0;
  double passSeconds_ = 0;
  TickHistogram tick_;
};

// The HTTP endpoint, on a thread of its own: GET /metrics.
class MetricsServer {
 public:
  MetricsServer();
  ~MetricsServer();
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  // Listens (port 0: any free port); false, with the reason in `error`, when it cannot.
  bool Start(const engine::net::HostPort& address, std::string& error);
  uint16_t port() const { return port_; }
  void Publish(MetricsSnapshot snapshot);

 private:
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::mutex mutex_;
  MetricsSnapshot latest_;
  uint16_t port_ = 0;
};

}  // namespace server
