// Non-player characters online: three clients of the in-process room service in the arena, each
// running its own copy of every character. The master client decides while nobody owns a
// character, the owner's client while someone does; every copy follows the decisions in the
// server's order, takes a state or waypoint only from the client it sees deciding and an owner
// only from the player it names, and no copy is left in the holding state when the owner or the
// master client leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "creatures/AIMultiplayer.h"
#include "creatures/Talk.h"
#include "engine/net/Limits.h"
#include "engine/net/NetworkView.h"
#include "tests/creatures/NpcScene.h"
#include "tests/support/ThreeClientRoom.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

struct NpcClient : RecordingClient<NpcWatch> {
  AIController* npc(const std::string& name) const { return NpcOf(*ctx, name); }
};

class NpcOnlineTest : public ThreeClientRoom<NpcClient> {
 protected:
  NpcOnlineTest() : ThreeClientRoom(31, kNpcScene) {}

  // Three clients in the arena; the first is the master client.
  void Start() {
    SeatThree([](NpcClient& c) { ReadyForNpcs(*c.ctx, c.watch); });
  }

  // Whether every copy of `name` on the clients `who` (all by default) satisfies `check`.
  template <class F>
  bool Everyone(const std::string& name, F check, const std::vector<NpcClient*>& who = {}) {
    return ThreeClientRoom::Everyone([&](NpcClient& c) { return check(*c.npc(name)); }, who);
  }
  bool AllIn(const std::string& name, const std::string& state,
             const std::vector<NpcClient*>& who = {}) {
    return Everyone(
        name, [&](AIController& n) { return StateOf(n) == state; }, who);
  }
  std::string States(const std::string& name) {
    std::string out;
    for (NpcClient* c : clients) {
      if (!c->ctx) continue;
      out += c->nickname() + ":";
      for (const std::string& s : c->watch.Entered(name)) out += " " + s;
      out += "\n";
    }
    return out;
  }
  // Sends a remote call on `c`'s copy of the character's view, as a client could.
  template <class... A>
  void Send(NpcClient& c, const std::string& name, const char* method, A... args) {
    c.In([&] {
      c.npc(name)->aiMultiplayer->pv->Rpc(method, engine::net::RpcTarget::AllViaServer, args...);
    });
  }
  // The master client puts the character in a state for every copy.
  void Decide(const std::string& name, const std::string& state) {
    A().In([&] {
      AIController* n = A().npc(name);
      n->SetState(n->FindStateNamed(state)->idState, false);
    });
    ASSERT_TRUE(RunUntil([&] { return AllIn(name, state); })) << States(name);
  }
};

TEST_F(NpcOnlineTest, EveryCopyRestsAndPatrolsTheWaypointsTheMasterChooses) {
  Start();
  ASSERT_TRUE(RunUntil(
      [&] {
        return Everyone("Walker", [](AIController& n) {
          return n.SelectedWaypoint && n.SelectedWaypoint->idPoint == 2 && StateOf(n) == "idle";
        });
      },
      20000))
      << States("Walker");
  for (NpcClient* c : clients) {
    SCOPED_TRACE(c->nickname());
    EXPECT_TRUE(c->watch.EnteredInOrder("Walker", {"idle", "patrol", "idle", "patrol", "idle"}));
    c->In([c] {
      EXPECT_LT(glm::distance(c->npc("Walker")->transform().position(), Vec3(-2, 0, 4)), 1.3f);
    });
  }
}

TEST_F(NpcOnlineTest, APlayerWhoComesNearIsGreetedOnEveryCopy) {
  Start();
  B().In([&] { B().own()->transform().SetPosition({8, 0, -1.5f}); });
  ASSERT_TRUE(RunUntil([&] { return AllIn("Greeter", "give"); }, 6000)) << States("Greeter");
  for (NpcClient* c : clients) {
    SCOPED_TRACE(c->nickname());
    EXPECT_TRUE(c->watch.EnteredInOrder("Greeter", {"idle", "talk", "give"}));
  }
  ASSERT_TRUE(RunUntil([&] { return AllIn("Greeter", "idle"); }, 4000)) << States("Greeter");
  EXPECT_TRUE(Everyone("Greeter", [](AIController& n) { return n.owner.empty(); }));
  // Each copy faced the greeted player's character.
  for (NpcClient* c : clients) {
    c->In([&] {
      const Vec3 at = c->npc("Greeter")->transform().position();
      const ManageGame* g = c->game();
      const Vec3 to = g->GetPlayerByName(B().nickname())->position() - at;
      EXPECT_GT(
          glm::dot(c->npc("Greeter")->transform().forward(), glm::normalize(Vec3(to.x, 0, to.z))),
          0.8f)
          << c->nickname();
    });
  }
}

TEST_F(NpcOnlineTest, OnlyTheDecidingClientSetsStatesAndWaypointsAndPlayersClaimOnlyThemselves) {
  Start();
  Decide("Walker", "alert");
  const int patrol = 2;
  Send(C(), "Walker", AIMultiplayer::kSetStateRpc, int32_t{patrol});
  Send(C(), "Walker", AIMultiplayer::kSetWaypointRpc, int32_t{1});
  Send(A(), "Walker", AIMultiplayer::kSetStateRpc, std::string("patrol"));
  Send(A(), "Walker", AIMultiplayer::kSetStateRpc, int32_t{42});
  Send(A(), "Walker", AIMultiplayer::kSetWaypointRpc, int32_t{9});
  Send(C(), "Walker", AIMultiplayer::kSetOwnerRpc, B().nickname());
  Send(C(), "Walker", AIMultiplayer::kSetOwnerRpc, std::string(200, 'x'));
  Run(500);
  EXPECT_TRUE(AllIn("Walker", "alert")) << States("Walker");
  EXPECT_TRUE(
      Everyone("Walker", [](AIController& n) { return n.owner.empty() && !n.SelectedWaypoint; }));
  // A claim for itself counts; then its client decides and the master's calls do not.
  Send(C(), "Walker", AIMultiplayer::kSetOwnerRpc, C().nickname());
  ASSERT_TRUE(RunUntil([&] {
    return Everyone("Walker", [&](AIController& n) { return n.owner == C().nickname(); });
  }));
  Send(A(), "Walker", AIMultiplayer::kSetStateRpc, int32_t{1});
  Run(300);
  EXPECT_TRUE(AllIn("Walker", "alert"));
  Send(C(), "Walker", AIMultiplayer::kSetWaypointRpc, int32_t{1});
  Send(C(), "Walker", AIMultiplayer::kSetStateRpc, int32_t{patrol});
  ASSERT_TRUE(RunUntil([&] { return AllIn("Walker", "patrol"); })) << States("Walker");
  EXPECT_TRUE(Everyone("Walker", [](AIController& n) { return n.SelectedWaypoint->idPoint == 1; }));
}

// Calls no copy takes, from a client that does not decide or with payloads no honest client
// sends: each copy logs the first of each sender and call name, whatever the reason.
TEST_F(NpcOnlineTest, BadCallsAreDroppedAndLoggedOncePerSenderAndCall) {
  Start();
  Decide("Walker", "alert");
  using engine::Value;
  const BadCall cases[] = {
      {"a state from a client that does not decide",
       2,
       AIMultiplayer::kSetStateRpc,
       {Value(int32_t{2})}},
      {"a waypoint from a client that does not decide",
       2,
       AIMultiplayer::kSetWaypointRpc,
       {Value(int32_t{1})}},
      {"a state of the wrong kind", 0, AIMultiplayer::kSetStateRpc, {Value("patrol")}},
      {"a state id no state has", 0, AIMultiplayer::kSetStateRpc, {Value(int32_t{42})}},
      {"a state with two arguments",
       0,
       AIMultiplayer::kSetStateRpc,
       {Value(int32_t{2}), Value(int32_t{2})}},
      {"a waypoint id no waypoint has", 0, AIMultiplayer::kSetWaypointRpc, {Value(int32_t{9})}},
      {"no waypoint at all", 0, AIMultiplayer::kSetWaypointRpc, {Value(int32_t{-1})}},
      {"a claim for another player", 2, AIMultiplayer::kSetOwnerRpc, {Value("P0200")}},
      {"an empty claim", 2, AIMultiplayer::kSetOwnerRpc, {Value("")}},
      {"a claim that is no name", 2, AIMultiplayer::kSetOwnerRpc, {Value(int32_t{300})}},
      {"a claim too long for a name",
       2,
       AIMultiplayer::kSetOwnerRpc,
       {Value(std::string(engine::net::kMaxNameLength + 1, 'x'))}},
  };
  ExpectDropsLoggedOnce(
      cases, [](NpcClient& c) { return c.npc("Walker")->aiMultiplayer->pv.get(); },
      "AIMultiplayer");
  EXPECT_TRUE(AllIn("Walker", "alert")) << States("Walker");
  EXPECT_TRUE(
      Everyone("Walker", [](AIController& n) { return n.owner.empty() && !n.SelectedWaypoint; }));
}

TEST_F(NpcOnlineTest, WhenTheOwnerLeavesTheMasterDecidesAgain) {
  Start();
  Decide("Walker", "alert");
  B().In([&] { B().npc("Walker")->aiMultiplayer->SetOwner(B().nickname()); });
  ASSERT_TRUE(RunUntil([&] {
    return Everyone("Walker", [&](AIController& n) { return n.owner == B().nickname(); });
  }));
  const std::vector<NpcClient*> stay{&A(), &C()};
  B().room->LeaveRoom();
  ASSERT_TRUE(RunUntil([&] { return AllIn("Walker", "idle", stay); }, 3000)) << States("Walker");
  EXPECT_TRUE(Everyone(
      "Walker", [](AIController& n) { return n.owner.empty(); }, stay));
  // And goes on deciding: the walk to the next waypoint comes.
  EXPECT_TRUE(RunUntil([&] { return AllIn("Walker", "patrol", stay); }, 5000)) << States("Walker");
}

TEST_F(NpcOnlineTest, WhenTheMasterLeavesNoCopyIsLeftWaiting) {
  Start();
  // The shy one's fright, seen by the triggers of two clients only: their copies ask and hold,
  // and the master, who saw nothing, never answers.
  for (NpcClient* c : {&B(), &C()}) {
    c->In([c] { c->npc("Shy")->ChangeState(5); });
  }
  Run(300);
  ASSERT_TRUE(AllIn("Shy", "wait", {&B(), &C()})) << States("Shy");
  ASSERT_TRUE(AllIn("Shy", "idle", {&A()}));
  A().room->LeaveRoom();
  const std::vector<NpcClient*> stay{&B(), &C()};
  ASSERT_TRUE(RunUntil([&] { return AllIn("Shy", "idle", stay); }, 3000)) << States("Shy");
  // The walker, whose rests the master timed, goes on patrolling for the new master.
  const size_t entered = B().watch.Entered("Walker").size();
  EXPECT_TRUE(RunUntil(
      [&] {
        return C().watch.Entered("Walker").size() >= entered + 4 && AllIn("Walker", "patrol", stay);
      },
      15000))
      << States("Walker");
}

}  // namespace
}  // namespace cumbre::test
