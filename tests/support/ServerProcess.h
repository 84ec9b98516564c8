#pragma once
// A `cumbre-server` child process on a free loopback port, for end-to-end tests and benchmarks.
// The binary's path comes from the CUMBRE_SERVER_BINARY compile definition.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Spawn.h"

namespace testsupport {

class ServerProcess {
 public:
  // `options` go on the command line after the port, address and log level.
  explicit ServerProcess(const char* logLevel = "warn", std::vector<std::string> options = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_ =
        Spawn({CUMBRE_SERVER_BINARY, "--port", "0", "--bind", "127.0.0.1", "--log-level", logLevel},
              options, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = fdopen(out[0], "r");
    char line[256] = {};
    unsigned port = 0;
    if (output_ && fgets(line, sizeof line, output_) &&
        std::sscanf(line, "cumbre-server listening on 127.0.0.1:%u", &port) == 1) {
      port_ = static_cast<uint16_t>(port);
    }
  }
  ~ServerProcess() {
    Stop();
    if (output_) fclose(output_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // SIGTERM, then the exit status; -1 when no child runs.
  int Stop() { return SignalAndReap(pid_, SIGTERM); }
  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Resident memory of the child in KB (0 when it cannot be read).
  double RssKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  uint16_t port_ = 0;
};

}  // namespace testsupport
