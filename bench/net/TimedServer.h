#pragma once
// The room service as cumbre-server runs it (its default settings, loopback, any free port),
// on a thread of this process, with a RelayTap between the ENet host and the server core.
#include <atomic>
#include <string>
#include <thread>

#include "bench/net/Clocks.h"
#include "bench/net/RelayTap.h"
#include "server/EnetServer.h"
#include "server/Server.h"

namespace bench {

class TimedServer {
 public:
  // The tap's storage for one recording, taken now; `config` is the core's.
  TimedServer(size_t byteCapacity, size_t datagramCapacity, server::ServerConfig config = {});
  ~TimedServer();
  TimedServer(const TimedServer&) = delete;
  TimedServer& operator=(const TimedServer&) = delete;

  // False, with the reason in `error`, when the port cannot be bound.
  bool Start(std::string& error);
  uint16_t port() const { return transport_.port(); }

  // From any thread; takes effect at the server thread's next pass.
  void SetRecording(bool on) { recording_.store(on); }

  // Stops the server thread and matches what was recorded.
  RelayedTimes Finish();
  // What the server thread used while recording; valid after Finish.
  const ThreadUsage& RecordedUsage() const { return recorded_; }

 private:
  void Loop();
  void Stop();

  server::Server core_;
  RelayTap tap_;
  server::EnetServer transport_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  ThreadUsage recorded_;
};

}  // namespace bench
