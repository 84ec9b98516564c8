/*
 * Runs the server on its own thread and brackets each transport pass for the tap. Incoming
 * datagrams go from transport to tap to core, and replies take the same path back. Finish joins
 * the thread before matching, so the tap is read by one thread at a time.
 */
#include "bench/net/TimedServer.h"

#include <pthread.h>

namespace bench {

TimedServer::TimedServer(size_t byteCapacity, size_t datagramCapacity, server::ServerConfig config)
    : core_(std::move(config)), tap_(core_, byteCapacity, datagramCapacity), transport_(tap_) {}

TimedServer::~TimedServer() {
  Stop();
}

bool TimedServer::Start(std::string& error) {
  server::EnetServerConfig config;
  config.port = 0;
  if (!transport_.Start(config, error)) return false;
  // Both outputs are set before the thread exists, so its first pass already finds them.
  core_.SetOutput(&tap_);
  tap_.SetOutput(&transport_);
  thread_ = std::thread(&TimedServer::Loop, this);
  return true;
}

RelayedTimes TimedServer::Finish() {
  Stop();
  return tap_.Match();
}

// EnetServer::Run's passes, bracketed for the tap.
void TimedServer::Loop() {
  pthread_setname_np(pthread_self(), "relay-server");
  bool recording = false;
  ThreadUsage atStart;
  while (!stop_.load()) {
    bool wanted = recording_.load();
    if (wanted != recording) {
      if (wanted) atStart = UsageOfThisThread();
      if (!wanted) recorded_ += UsageOfThisThread() - atStart;
      recording = wanted;
    }
    tap_.BeginPass(recording);
    transport_.Pass(5);
    tap_.EndPass();
  }
  // Closes the interval still open when the stop arrives during recording.
  if (recording) recorded_ += UsageOfThisThread() - atStart;
}

void TimedServer::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace bench
