#pragma once
// An X server of the program's own (tests, benchmarks): Xvfb started on a free display (it picks
// the number and reports it once it accepts clients) the first time it is asked for, and stopped
// when the program ends or dies. Where it cannot start, `error()` says why.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

class XvfbDisplay {
 public:
  // The display, started on first use; `error()` says why when there is none.
  static XvfbDisplay& Shared() {
    static XvfbDisplay display;
    return display;
  }

  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  XvfbDisplay() { Start(); }
  ~XvfbDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  void Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "no pipe for Xvfb";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the tests
      dup2(fds[1], 3);                   // dup2 clears close-on-exec on the copy
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid_ < 0 || number.empty()) {
      if (pid_ > 0) waitpid(pid_, nullptr, 0);
      pid_ = -1;
      error_ =
          "Xvfb cannot be started (scripts/bootstrap installs the xvfb package): the window "
          "tests are skipped";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace testsupport
