/*
 * Sets up the clients of an online race and steps them one after another, each inside its own
 * engine context. Prepare builds the clients; each Frame then moves a client through its start-up
 * stage, runs its bots and game step, and at the end advances the in-process network. With a scene
 * file the clients join the room directly and the master loads the level; without one the menu
 * bots do the connecting and the stages only watch for the result. Finish reports on the clients
 * and returns a failing exit code if one never started playing.
 */
#include "app/OnlineRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/BotDriver.h"
#include "app/ClientBots.h"
#include "app/EventsFile.h"
#include "app/RemoteWatch.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScriptedInput.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "multiplayer/ManagerChat.h"
#include "multiplayer/MenuMultiplayer.h"

namespace cumbre::app {

// Where one client of the race is in its online start-up.
enum class OnlineStage { Connecting, Joining, Seated, Playing };
using Stage = OnlineStage;

namespace {

constexpr const char* kRoomName = "race";
// The text-chat application of this deployment: the channel chat's players meet under it.
constexpr const char* kChatAppId = "cumbre-chat";

constexpr const char* StageName(Stage stage) {
  switch (stage) {
    case Stage::Connecting:
      return "connecting";
    case Stage::Joining:
      return "joining the room";
    case Stage::Seated:
      return "in the room, waiting for its character";
    case Stage::Playing:
      return "playing";
  }
  return "";
}

// The scene as the build list names it: its path under the base folder.
std::optional<std::string> BuildListPath(const std::string& scene,
                                         const std::filesystem::path& base) {
  std::error_code error;
  const auto file = std::filesystem::weakly_canonical(std::filesystem::absolute(scene), error);
  const auto folder = std::filesystem::weakly_canonical(base, error);
  const std::filesystem::path relative = file.lexically_relative(folder);
  // Outside the base folder the relative path starts with "..": under /game, /game/levels/one
  // gives levels/one, but /other/one gives ../other/one and is refused. The empty test comes first
  // because an empty path has no first part to read.
  if (error || relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.generic_string();
}

engine::net::LinkConditions Link(const RunOptions& options) {
  engine::net::LinkConditions link;
  link.latencyMs = options.latencyMs;
  link.jitterMs = options.jitterMs;
  link.loss = options.loss;
  link.reorder = options.reorder;
  return link;
}

void Note(engine::Context& context, const std::string& nickname, const char* what,
          nlohmann::json fields) {
  engine::log::Info("{} '{}': {}", context.name(), nickname, what);
  fields["what"] = what;
  fields["nickname"] = nickname;
  context.journal().Record("online", std::move(fields));
}

}  // namespace

struct OnlineRace::Client {
  // Declared first, so the bot and the watch, which hold on to it, go before it.
  std::unique_ptr<engine::Context> context;
  engine::ScriptedInput* input = nullptr;
  engine::net::RoomClient* room = nullptr;
  std::string nickname;
  Stage stage = Stage::Connecting;
  MenuEntry entry = MenuEntry::Random;
  // Wall time of the client's last frame.
  double frameSeconds = 0;
  std::unique_ptr<ClientBots> bots;
  std::unique_ptr<RemoteWatch> watch;
};

OnlineRace::OnlineRace(const RunOptions& options, EventsFile* events)
    : options_(options), events_(events), service_(options.seed, Link(options)) {}

// Defined here, where Client is complete, because the vector's unique_ptrs must be able to delete
// it.
OnlineRace::~OnlineRace() = default;

bool OnlineRace::Prepare() {
  if (options_.scene.empty()) {
    for (int i = 0; i < options_.clients; ++i) {
      if (!AddClient(i, std::nullopt)) return false;
    }
    return true;
  }
  const std::optional<std::string> scene = BuildListPath(options_.scene, BaseFolder(options_));
  if (!scene) {
    engine::log::Error("'{}': an online run loads its scene from under '{}'; nothing runs",
                       options_.scene, BaseFolder(options_).string());
    return false;
  }
  for (int i = 0; i < options_.clients; ++i) {
    if (!AddClient(i, *scene)) return false;
  }
  return true;
}

// A client of the scene chain goes through the menus and the lobby; a client of a scene file
// joins the race's room directly and follows the level its master loads.
bool OnlineRace::AddClient(int index, const std::optional<std::string>& scene) {
  auto client = std::make_unique<Client>();
  client->nickname = OverServers(options_) ? options_.name : fmt::format("Bot{}", index + 1);
  // Names count from 1 and seeds from the run's own: with seed 7, index 0 is client1 with seed 7
  // and index 1 is client2 with seed 8. The clients differ from each other, yet get the same seeds
  // when the run is repeated.
  client->context =
      std::make_unique<engine::Context>(fmt::format("client{}", index + 1), options_.seed + index);
  engine::Context& ctx = *client->context;
  // Held to the end of the function, so the set-up below happens with this client's context
  // current.
  engine::ContextScope scope(ctx);
  if (events_) events_->Attach(ctx);
  client->input = PrepareClient(ctx, BaseFolder(options_));
  if (!client->input || (scene && !AddScene(ctx, *scene))) return false;
  std::unique_ptr<engine::net::ClientTransport> transport = Transport();
  if (!transport) return false;
  client->room = &engine::net::RoomClient::Install(ctx, std::move(transport));
  // The channel chat reaches the same service.
  ctx.Install<ChatDeployment>(ChatDeployment{[this] { return Transport(); }, kChatAppId});
  // In a scene run the master alone asks for the level, so the others need this to follow it.
  client->room->SetAutomaticallySyncScene(true);
  if (scene) {
    // No menu is played for a scene file, so the multiplayer flag is set and the connection opened
    // here; Start then waits for it in the Connecting stage.
    SaveLoad::multijugador.get() = true;
    client->room->Connect({"us", "1", client->nickname});
  } else if (!StartScene(ctx, options_)) {
    return false;
  }
  const MenuPlan plan{.online = true,
                      .name = client->nickname,
                      .region = RegionIndex(options_.region),
                      .entry = Entry(index),
                      .room = kRoomName,
                      .seats = options_.clients};
  client->entry = plan.entry;
  client->bots = std::make_unique<ClientBots>(ctx, *client->input, options_, plan);
  client->watch = std::make_unique<RemoteWatch>(ctx);
  // Added last, so a client that failed part-way is never stepped. Only the pointer moves, so what
  // the bots and the watch hold on to stays where it is.
  clients_.push_back(std::move(client));
  return true;
}

bool OnlineRace::AddScene(engine::Context& ctx, const std::string& scene) const {
  try {
    // The build list gets the scene under its file name without folder or extension:
    // levels/one.scene is listed as "one".
    engine::SceneManager::Of(ctx).AddToBuildList(std::filesystem::path(scene).stem().string(),
                                                 scene);
  } catch (const std::exception& e) {
    engine::log::Error("{}", e.what());
    return false;
  }
  return true;
}

// The in-process service, `--online`'s server for every region, or the servers of the region
// settings file; null, with the file's fault logged, when that file cannot be used.
std::unique_ptr<engine::net::ClientTransport> OnlineRace::Transport() {
  if (!OverServers(options_)) return service_.CreateClient();
  std::string error;
  std::optional<engine::net::RegionSettings> regions =
      options_.regionsFile.empty() ? engine::net::RegionSettings{}
                                   : engine::net::RegionSettings::Load(options_.regionsFile, error);
  if (!regions) {
    engine::log::Error("{}; nothing runs", error);
    return nullptr;
  }
  // Applied after the settings file, so the address from the options replaces the file's entries
  // for these three regions.
  if (const auto address = ParseAddress(options_.online)) {
    for (const char* code : {"us", "eu", "asia"}) regions->Set(code, *address);
  }
  return std::make_unique<engine::net::EnetClientTransport>(*regions);
}

void OnlineRace::Frame() {
  for (size_t i = 0; i < clients_.size(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    // Start and Play reach game state such as ManageGame::mg, so the client's own context must be
    // current for both.
    engine::ContextScope scope(*clients_[i]->context);
    Start(i);
    Play(*clients_[i]);
    clients_[i]->frameSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The network moves only after all clients have stepped. Taking the difference of rounded totals
  // keeps it from drifting: at 60 fps the steps are 17, 16 and 17 ms, 50 ms for three frames,
  // where a rounded 17 each time would give 51.
  service_.Advance(NetworkMs(frame_ + 1) - NetworkMs(frame_));
  ++frame_;
}

// More clients than a random room seats go through the lobby's create and join screens: the
// first creates the room by name, the others join it once it exists.
MenuEntry OnlineRace::Entry(int index) const {
  if (OverServers(options_) || options_.clients <= MenuMultiplayer::kRandomRoomPlayers) {
    return MenuEntry::Random;
  }
  return index == 0 ? MenuEntry::Host : MenuEntry::Guest;
}

void OnlineRace::Play(Client& c) {
  // Guests leave the menus alone until the first client is in its room, as there is no room to
  // join by name before that. The first client steps ahead of them, so they are released in the
  // same frame it gets in.
  c.bots->HoldMenus(c.entry == MenuEntry::Guest && !clients_.front()->room->InRoom());
  c.bots->BeforeFrame();
  // A fixed share of game time, whatever the wall time was: 0.02 s at 50 fps. The bots feed input
  // before it, and the watch looks at the result after it.
  c.context->Step(1.0f / static_cast<float>(options_.fps));
  c.bots->AfterFrame();
  c.watch->AfterFrame();
}

// The online start-up, one stage at a time. Clients join in turn, so the first creates the room
// and is its master client; it loads the level once every client is seated.
void OnlineRace::Start(size_t index) {
  Client& c = *clients_[index];
  switch (c.stage) {
    case Stage::Connecting:
      // The menu bots connect and join by themselves, so this path goes from Connecting straight
      // to Seated and never passes Joining.
      if (options_.scene.empty()) return Seated(c);
      return Join(index);
    case Stage::Joining:
      return Seated(c);
    case Stage::Seated:
      // Tried again each frame, because the master may be seated long before the others fill the
      // room.
      LoadLevelWhenSeated(c);
      return Spawned(c);
    case Stage::Playing:
      return;
  }
}

void OnlineRace::Seated(Client& c) {
  if (!c.room->InRoom()) return;
  c.stage = Stage::Seated;
  Note(*c.context, c.nickname, "joined",
       {{"actor", c.room->LocalActor()},
        {"master", c.room->IsMasterClient()},
        {"room", c.room->Room().name}});
  LoadLevelWhenSeated(c);
}

void OnlineRace::Join(size_t index) {
  Client& c = *clients_[index];
  if (!c.room->IsConnected()) return;
  // Stages compare in their declared order, so a client waits until the one before it is Seated or
  // Playing: the third waits for the second, which waited for the first.
  if (index > 0 && clients_[index - 1]->stage < Stage::Seated) return;
  engine::net::RoomOptions room;
  room.maxPlayers = options_.clients;
  // A refused request leaves the stage at Connecting, and the next frame asks again.
  if (c.room->JoinRandomOrCreate({}, room, kRoomName)) c.stage = Stage::Joining;
}

// Through the lobby the master client loads the map itself as it enters the room.
void OnlineRace::LoadLevelWhenSeated(Client& c) {
  // levelAsked_ belongs to the race, not to a client, so one successful request serves the whole
  // room.
  if (options_.scene.empty() || levelAsked_ || !c.room->IsMasterClient()) return;
  if (static_cast<int>(c.room->Players().size()) < options_.clients) return;
  // A false result leaves the request open, to be made again next frame.
  levelAsked_ = c.room->LoadLevel(0);
}

void OnlineRace::Spawned(Client& c) {
  ManageGame* game = ManageGame::mg.get().get();
  // Until both the manager and the character exist the stage stays Seated, and the next frame
  // looks again.
  if (!game || !game->jugador) return;
  c.stage = Stage::Playing;
  c.bots->FollowScene();
  Note(*c.context, c.nickname, "spawned",
       {{"character", game->jugador->name()}, {"bot", c.bots->driver() != nullptr}});
}

int64_t OnlineRace::NetworkMs(long frame) const {
  return std::llround(static_cast<double>(frame) * 1000.0 / options_.fps);
}

bool OnlineRace::EveryRaceOver() const {
  return std::all_of(clients_.begin(), clients_.end(),
                     [](const auto& c) { return RaceOver(*c->context); });
}

bool OnlineRace::EveryonePlaying() const {
  return std::all_of(clients_.begin(), clients_.end(),
                     [](const auto& c) { return c->stage == Stage::Playing; });
}

double OnlineRace::FrameSeconds(size_t index) const {
  return clients_.at(index)->frameSeconds;
}

engine::Context& OnlineRace::ClientContext(size_t index) const {
  return *clients_.at(index)->context;
}

int OnlineRace::Finish() {
  // Game time is frames over fps, not wall time: 1800 frames at 60 fps are 30 s.
  engine::log::Info("ran {} clients for {} frames, {:.2f} s of game time", clients_.size(), frame_,
                    static_cast<double>(frame_) / options_.fps);
  int failed = 0;
  for (const auto& c : clients_) {
    engine::ContextScope scope(*c->context);
    if (c->stage != Stage::Playing) {
      ++failed;
      engine::log::Error("{} '{}': never got its character ({} when the run ended)",
                         c->context->name(), c->nickname, StageName(c->stage));
    }
    Summary(*c);
  }
  if (failed == 0) return 0;
  engine::log::Error("{} of {} clients never got their character; the run failed", failed,
                     clients_.size());
  return 2;
}

void OnlineRace::Summary(Client& c) {
  const std::vector<std::string> others = c.watch->Owners();
  const BotDriver* bot = c.bots->driver();
  // Without a driver the summary shows no waypoints and an unfinished route.
  const int reached = bot ? bot->reached() : 0;
  const bool complete = bot && bot->finished();
  engine::log::Info(
      "{} '{}' (actor {}{}): {}, {} waypoint{} reached{}; sees {} other{}, their copies went "
      "{:.1f} m",
      c.context->name(), c.nickname, c.room->LocalActor(),
      c.room->IsMasterClient() ? ", master" : "", StageName(c.stage), reached,
      reached == 1 ? "" : "s", complete ? ", route complete" : "", others.size(),
      others.size() == 1 ? "" : "s", c.watch->metres());
  engine::log::Info("{} '{}': {}", c.context->name(), c.nickname, RaceLine(*c.context, false));
  c.context->journal().Record("client summary", {{"nickname", c.nickname},
                                                 {"actor", c.room->LocalActor()},
                                                 {"stage", StageName(c.stage)},
                                                 {"reached", reached},
                                                 {"routeComplete", complete},
                                                 {"others", others}});
}

int RunOnline(const RunOptions& options, EventsFile* events) {
  OnlineRace race(options, events);
  if (!race.Prepare()) return 2;
  // Against a real server the frames keep real time, so timeouts and the server's clock agree
  // with the game's; in process the network advances with the frames.
  const bool realTime = OverServers(options);
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::duration<double> frameTime(1.0 / options.fps);
  RunFrames frames(options);
  for (long frame = 1; frames.Next([&] { return race.EveryRaceOver(); }); ++frame) {
    race.Frame();
    if (realTime) {
      // Each deadline counts from the start and not from the last frame, so a late frame is made
      // up by shorter sleeps after it: at 50 fps frame 100 is due 2 s in, however long the earlier
      // ones took.
      std::this_thread::sleep_until(
          start +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime * frame));
    }
  }
  return race.Finish();
}

}  // namespace cumbre::app
