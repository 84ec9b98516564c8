#pragma once
// Processes for the multi-server tests: a redis-server on a free loopback port and
// `cumbre-server` children. Each child is killed by the kernel when the test process ends,
// however it ends (PR_SET_PDEATHSIG), so nothing outlives a crashed or interrupted test. Waits
// poll the child's output or port with a deadline; nothing sleeps a fixed time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Spawn.h"

namespace cumbre::test {

using Clock = std::chrono::steady_clock;

class Child {
 public:
  // Starts `argv[0]` with its stdout (and stderr when `captureErr`) readable by line.
  explicit Child(const std::vector<std::string>& argv, bool captureErr = false) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);  // the test ended before the child got here
      dup2(out[1], STDOUT_FILENO);
      if (captureErr) dup2(out[1], STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    Kill(SIGTERM);
    if (fd_ >= 0) close(fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next whole line of output, waiting at most `ms`; false at the deadline or the end.
  bool ReadLine(std::string& line, int ms = 3000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (true) {
      if (size_t end = buffer_.find('\n'); end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (left <= 0 || fd_ < 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return false;
      char chunk[4096];
      ssize_t got = read(fd_, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }
  // Signals the child and reaps it; its exit status, or -1 when it died of a signal or none ran.
  int Kill(int signal) { return testsupport::SignalAndReap(pid_, signal); }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

// A loopback TCP port no one listens on at the moment of asking.
inline uint16_t FreeTcpPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

inline bool Accepts(uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

inline constexpr const char* kRedisServer = "/usr/bin/redis-server";

inline bool HaveRedis() {
  return access(kRedisServer, X_OK) == 0;
}

// redis-server on a free loopback port, keeping nothing on disk.
class RedisProcess {
 public:
  explicit RedisProcess(uint16_t port = FreeTcpPort(), std::vector<std::string> options = {})
      : port_(port), child_(Args(port, std::move(options))) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!Accepts(port_) && Clock::now() < deadline) {
      std::string line;
      child_.ReadLine(line, 20);  // waits on the child's output, bounded
    }
    ready_ = Accepts(port_);
  }
  bool ready() const { return ready_; }
  uint16_t port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void Stop() { child_.Kill(SIGTERM); }

 private:
  static std::vector<std::string> Args(uint16_t port, std::vector<std::string> options) {
    std::vector<std::string> argv = {
        kRedisServer,   "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
        "--appendonly", "no",     "--loglevel",         "warning"};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
  }
  uint16_t port_;
  Child child_;
  bool ready_ = false;
};

// A `cumbre-server` child on a free UDP port with the given options; `port` is 0 when it did not
// start. With `captureErr` its log lines are read too.
class ServerChild {
 public:
  explicit ServerChild(std::vector<std::string> options, bool captureErr = false)
      : child_(Args(std::move(options)), captureErr) {
    std::string line;
    unsigned port = 0;
    while (port == 0 && child_.ReadLine(line)) {
      std::sscanf(line.c_str(), "cumbre-server listening on 127.0.0.1:%u", &port);
    }
    port_ = static_cast<uint16_t>(port);
  }
  uint16_t port() const { return port_; }
  Child& child() { return child_; }

 private:
  static std::vector<std::string> Args(std::vector<std::string> options) {
    std::vector<std::string> argv = {CUMBRE_SERVER_BINARY, "--port", "0", "--bind", "127.0.0.1"};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
  }
  Child child_;
  uint16_t port_ = 0;
};

}  // namespace cumbre::test
