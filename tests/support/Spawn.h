#pragma once
// Child processes for tests that run the built programs.
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts the program `argv[0]` with the command line `argv` and then `options`, its files
// arranged by `actions`: the child's pid, or -1 when it cannot start.
inline pid_t Spawn(std::vector<const char*> argv, const std::vector<std::string>& options,
                   const posix_spawn_file_actions_t& actions) {
  for (const std::string& option : options) argv.push_back(option.c_str());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    return -1;
  return pid;
}

// Signals the child `pid` and reaps it, leaving `pid` -1: its exit status, or -1 when it died of
// a signal or none ran. Only a child that was started is signalled: kill(-1) would reach every
// process of the user.
inline int SignalAndReap(pid_t& pid, int signal) {
  if (pid <= 0) return -1;
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
