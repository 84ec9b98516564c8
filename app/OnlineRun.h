#pragma once
// An online race in one process: `--clients N` clients, each its own context with its own bot,
// in one room of the in-process room service (the server core on the in-process network, with
// the run's link faults on every client's link). Each client goes through the game's online
// start-up (connect, join the room or create it, follow the level the first client loads for
// the room, spawn its character through the game manager), then its bot plays the course
// through the client's input while a RemoteWatch reports what the client sees of the others.
// Every journal record says which client wrote it; the run replays exactly from its seed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MenuBot.h"
#include "server/InProcessService.h"

namespace engine {
class Context;
}

namespace cumbre::app {

class EventsFile;
struct RunOptions;

class OnlineRace {
 public:
  // `options` and `events` (null: no events file) outlive the race.
  OnlineRace(const RunOptions& options, EventsFile* events);
  ~OnlineRace();
  OnlineRace(const OnlineRace&) = delete;
  OnlineRace& operator=(const OnlineRace&) = delete;

  // Builds every client and starts it connecting; false, with the error logged, when the scene
  // lies outside the base folder or a client cannot be readied.
  bool Prepare();
  // One frame of every client in turn, then the network's share of that frame.
  void Frame();
  // Every client has its character and plays.
  bool EveryonePlaying() const;
  // Every client's race is over: each shows its scoreboard.
  bool EveryRaceOver() const;
  // Prints and records each client's summary; returns the exit code: 0 when every client got
  // its character, else 2.
  int Finish();

  server::InProcessService& service() { return service_; }
  size_t ClientCount() const { return clients_.size(); }
  engine::Context& ClientContext(size_t index) const;
  // Wall seconds the client's last frame took (its start-up, bot and game step).
  double FrameSeconds(size_t index) const;

 private:
  struct Client;

  bool AddClient(int index, const std::optional<std::string>& scene);
  bool AddScene(engine::Context& ctx, const std::string& scene) const;
  std::unique_ptr<engine::net::ClientTransport> Transport();
  void Seated(Client& c);
  MenuEntry Entry(int index) const;
  void Play(Client& c);
  void Start(size_t index);
  void Join(size_t index);
  void LoadLevelWhenSeated(Client& c);
  void Spawned(Client& c);
  int64_t NetworkMs(long frame) const;
  static void Summary(Client& c);

  const RunOptions& options_;
  EventsFile* events_;
  server::InProcessService service_;
  std::vector<std::unique_ptr<Client>> clients_;
  long frame_ = 0;
  bool levelAsked_ = false;
};

// Plays the whole run; returns OnlineRace::Finish's code, or 2 when the race cannot start.
int RunOnline(const RunOptions& options, EventsFile* events);

}  // namespace cumbre::app
