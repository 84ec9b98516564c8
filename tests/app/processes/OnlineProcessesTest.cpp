// End to end: a `cumbre-server` on loopback and two `cumbre --online` processes, each from its
// first loading scene through the menus and the lobby, reach the same room's map.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace cumbre::app {
namespace {

// One `cumbre` child running in the source folder, its output in a file; killed if the test
// ends before it.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& options, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, CUMBRE_SOURCE_DIR);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<const char*> argv{CUMBRE_BINARY};
    for (const std::string& option : options) argv.push_back(option.c_str());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, CUMBRE_BINARY, &actions, nullptr, const_cast<char**>(argv.data()),
                    environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~GameProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // The exit status once the child has ended by itself (its run is bounded by --seconds of
  // real time); -1 when it did not start or was killed.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

std::vector<nlohmann::json> Read(const std::filesystem::path& path) {
  std::vector<nlohmann::json> records;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
  return records;
}

TEST(OnlineProcesses, TwoGamesThroughTheLobbyOfARealServerReachTheSameMap) {
  testsupport::ServerProcess server;
  ASSERT_NE(server.port(), 0) << "cumbre-server did not start";
  testsupport::TempFolder folder("online-processes");
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  std::vector<std::unique_ptr<GameProcess>> games;
  for (const char* name : {"Ana", "Bea"}) {
    games.push_back(std::make_unique<GameProcess>(
        std::vector<std::string>{"--online", address, "--name", name, "--region", "eu", "--seconds",
                                 "9", "--log", "info", "--events",
                                 (folder.path() / (std::string(name) + ".jsonl")).string()},
        folder.path() / (std::string(name) + ".log")));
  }
  for (auto& game : games) EXPECT_EQ(game->Wait(), 0);
  std::vector<std::string> rooms;
  for (const char* name : {"Ana", "Bea"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> scenes;
    std::vector<std::string> online;
    for (const auto& r : Read(folder.path() / (std::string(name) + ".jsonl"))) {
      if (r.value("kind", "") == "scene loaded") scenes.push_back(r.value("name", ""));
      if (r.value("kind", "") != "online") continue;
      online.push_back(r.value("what", ""));
      if (r.value("what", "") == "joined") rooms.push_back(r.value("room", ""));
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Intro", "Menu", "Course"}));
    EXPECT_EQ(online, (std::vector<std::string>{"joined", "spawned"}));
  }
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0], rooms[1]);
}

}  // namespace
}  // namespace cumbre::app
