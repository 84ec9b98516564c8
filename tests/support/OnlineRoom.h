#pragma once
// Game clients of one room service in process, each its own context, stepped frame by frame
// with the network pumped in between. What a client loads is its fixture's business: the
// online course (tests/support/OnlineCourseRoom.h) and the online map (tests/frame/OnlineGame.h)
// each ready a client's context before it connects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "player/controlador.h"
#include "server/InProcessService.h"

namespace cumbre::test {

// One client: its context and its room client.
struct OnlineClient {
  std::unique_ptr<engine::Context> ctx;
  engine::net::RoomClient* room = nullptr;

  ManageGame* game() const {
    engine::ContextScope scope(*ctx);
    return ManageGame::mg.get().get();
  }
  ManageEvent* hub() const {
    engine::ContextScope scope(*ctx);
    return ManageEvent::Hub();
  }
  std::string nickname() const { return room->nickname(); }
  // This client's copy of the character owned by `owner`.
  controlador* copyOf(const OnlineClient& owner) const {
    engine::ContextScope scope(*ctx);
    for (controlador* c : ctx->world().FindComponents<controlador>()) {
      const auto* view = c->GetComponent<engine::net::NetworkView>();
      if (view && view->owner() == owner.room->LocalActor()) return c;
    }
    return nullptr;
  }
};

// The clients of type `Client` (an OnlineClient) and the service they share.
template <class Client>
class OnlineRoom {
 public:
  static constexpr int64_t kFrameMs = 10;

  explicit OnlineRoom(uint64_t seed) : service_(seed) {}

  // A client connected as `nickname`; `ready(client)` readies its context first, in scope.
  template <class Ready>
  Client& Connect(const std::string& nickname, Ready ready) {
    auto client = std::make_unique<Client>();
    client->ctx = std::make_unique<engine::Context>(nickname, clients_.size() + 1);
    engine::ContextScope scope(*client->ctx);
    ready(*client);
    SaveLoad::multijugador.get() = true;
    client->room = &engine::net::RoomClient::Install(*client->ctx, service_.CreateClient());
    client->room->SetAutomaticallySyncScene(true);
    client->room->Connect({"us", "1", nickname});
    clients_.push_back(std::move(client));
    Client& added = *clients_.back();
    RunUntil([&] { return added.room->IsConnected(); });
    return added;
  }
  // Seats `c` in the room `name`, created with `options` by the first to come.
  void Seat(Client& c, const std::string& name, const engine::net::RoomOptions& options = {}) {
    c.room->JoinRandomOrCreate({}, options, name);
    RunUntil([&] { return c.room->InRoom(); });
  }

  // Whether every client seated in a room holds a character for each player of the room.
  bool EveryoneSeesEveryone() const {
    for (const auto& c : clients_) {
      if (!c->room->InRoom()) continue;
      ManageGame* g = c->game();
      if (!g || g->CantidadDeJugadores() != static_cast<int>(c->room->Players().size())) {
        return false;
      }
    }
    return true;
  }

  server::InProcessService& service() { return service_; }

  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; t += kFrameMs) Frame();
  }
  void Frame() {
    for (auto& c : clients_) c->ctx->Step(kFrameMs / 1000.0f);
    service_.Advance(kFrameMs);
  }
  // Runs frames until `done` holds, for at most `maxMs`.
  template <class F>
  bool RunUntil(F done, int64_t maxMs = 5000) {
    for (int64_t t = 0; t < maxMs && !done(); t += kFrameMs) Frame();
    return done();
  }

 private:
  server::InProcessService service_;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace cumbre::test
