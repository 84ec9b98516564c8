#pragma once
// Three clients of the course room, each running its own copy of the scene's creatures and
// keeping what its context records: the cases of the creatures' online tests.
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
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

  std::vector<Client*> clients;
};

}  // namespace cumbre::test
