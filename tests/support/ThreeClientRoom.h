#pragma once
// Three clients of the course room, each running its own copy of the scene's creatures and
// keeping what its context records: the cases of the creatures' online tests.
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/net/NetworkView.h"
#include "frame/ManageGame.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {

// A client whose context records into `watch` while it runs and while it goes.
template <class Watch>
struct RecordingClient : OnlineClient {
  // The context records while it goes: it goes before the records.
  ~RecordingClient() { ctx.reset(); }

  Watch watch;

  // This client's own character.
  engine::Object* own() const {
    ManageGame* g = game();
    return g ? g->jugador.get() : nullptr;
  }
  // Runs `fn` in this client's context.
  template <class F>
  void In(F fn) {
    engine::ContextScope scope(*ctx);
    fn();
  }
};

// A remote call that a client sends as any peer could, and that every copy drops.
struct BadCall {
  const char* what;
  size_t from;  // the sender: 0 the master, 1 and 2 the others
  const char* method;
  engine::ValueList args;
};

// The fixture: P0100 (the master client), P0200 and P0300 in the course room.
template <class Client>
class ThreeClientRoom : public OnlineCourseRoom<Client> {
 public:
  using OnlineCourseRoom<Client>::OnlineCourseRoom;

 protected:
  // Seats the three clients, each readied by `ready(client)`, and the master loads the course.
  template <class Ready>
  void SeatThree(Ready ready) {
    for (const char* name : {"P0100", "P0200", "P0300"}) {
      clients.push_back(&this->Join(name, ready));
    }
    this->LoadCourse(*clients[0]);
  }
  Client& A() { return *clients[0]; }
  Client& B() { return *clients[1]; }
  Client& C() { return *clients[2]; }

  // Whether `check(client)` holds on every client of `who` (all by default), each in its context.
  template <class F>
  bool Everyone(F check, const std::vector<Client*>& who = {}) {
    for (Client* c : who.empty() ? clients : who) {
      engine::ContextScope scope(*c->ctx);
      if (!check(*c)) return false;
    }
    return true;
  }

  // Sends each call of `cases` on its sender's view `view(sender)`, runs 300 ms, and expects
  // every client to have logged as many drops by `type` as there are senders and call names.
  template <class View>
  void ExpectDropsLoggedOnce(std::span<const BadCall> cases, View view, const char* type) {
    engine::log::Capture log;
    for (const BadCall& c : cases) {
      Client& sender = *clients[c.from];
      sender.In([&] {
        ASSERT_TRUE(view(sender)->SendRpc(c.method, engine::net::RpcTarget::AllViaServer, c.args))
            << c.what;
      });
    }
    this->Run(300);
    // One line for each sender and call name; the rest go silently.
    std::set<std::pair<size_t, std::string>> pairs;
    for (const BadCall& c : cases) pairs.emplace(c.from, c.method);
    for (Client* client : clients) {
      int dropped = 0;
      for (const auto& e : log.entries()) {
        dropped += e.client == client->nickname() && e.text.find("dropped") != std::string::npos &&
                   e.text.find(type) != std::string::npos;
      }
      EXPECT_EQ(dropped, static_cast<int>(pairs.size())) << client->nickname();
    }
  }

  std::vector<Client*> clients;
};

}  // namespace cumbre::test
