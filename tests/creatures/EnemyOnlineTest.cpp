// The chasing enemy online: three clients of the in-process room service in its arena, each
// running its own copy. The master client decides while nobody is chased, the chased player's
// client while someone is; every copy follows the decisions in the server's order, takes them
// only from the client it sees deciding, and none is left waiting or chasing when the deciding
// client changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/nav/NavAgent.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "tests/creatures/ChaserScene.h"
#include "tests/support/ThreeClientRoom.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using States = std::vector<std::string>;

// Out of the enemy's sphere wherever it goes: off its ring and away from the train.
const Vec3 kAside{15, 0, -15};

struct ChaserClient : RecordingClient<MonsterWatch> {
  int attackTrainRaised = 0;

  EnemyController* enemy() const { return EnemyOf(*ctx); }
  StrikeProbe* probe() const { return StrikeProbeOf(*ctx); }
};

class EnemyOnlineTest : public ThreeClientRoom<ChaserClient> {
 protected:
  EnemyOnlineTest() : ThreeClientRoom(31, kChaserScene) {}

  // Three clients in the arena; the first is the master client.
  void Start() {
    SeatThree([](ChaserClient& c) { ReadyForChaserArena(*c.ctx, c.watch); });
    for (ChaserClient* c : clients) {
      c->In([c] {
        ASSERT_NE(c->enemy(), nullptr);
        ASSERT_NE(c->probe(), nullptr);
        WatchStrikes(c->watch);
        ManageEvent::Hub()->AttackTrain.AddListener([c] { ++c->attackTrainRaised; });
        c->own()->transform().SetPosition(kAside);
      });
    }
  }
  // Walks `c`'s own character into the enemy's sphere, as `c`'s copy of the enemy stands.
  void IntoTheSphere(ChaserClient& c) {
    c.In([&c] {
      c.own()->transform().SetPosition(c.enemy()->transform().position() + Vec3(0, 0, -3));
    });
  }
  void Away(ChaserClient& c) {
    c.In([&c] { c.own()->transform().SetPosition(kAside); });
  }
  // Whether every copy in `who` is in `state` and chases `owner`.
  bool AllIn(StateEnemy state, const std::string& owner,
             const std::vector<ChaserClient*>& who = {}) {
    return Everyone(
        [&](ChaserClient& c) {
          return c.enemy()->stateEnemy == state && c.enemy()->owner == owner;
        },
        who);
  }
  // Whether every copy in `who` chases `owner` near or in reach.
  bool AllChasing(const std::string& owner, const std::vector<ChaserClient*>& who = {}) {
    return Everyone(
        [&](ChaserClient& c) {
          const StateEnemy s = c.enemy()->stateEnemy;
          return (s == StateEnemy::Chase || s == StateEnemy::Attack) && c.enemy()->owner == owner;
        },
        who);
  }
  // Runs until every copy in `who` has patrolled `more` more times, from where each is now.
  bool RingGoesOn(const std::vector<ChaserClient*>& who, int more, int64_t ms = 40000) {
    std::vector<int> from;
    for (ChaserClient* c : who) from.push_back(CountOf(EnemyStates(c->watch), "Patrol"));
    return RunUntil(
        [&] {
          for (size_t i = 0; i < who.size(); ++i) {
            if (CountOf(EnemyStates(who[i]->watch), "Patrol") < from[i] + more) return false;
          }
          return true;
        },
        ms);
  }
  std::string Describe() const {
    std::string out;
    for (const ChaserClient* c : clients) {
      out += c->nickname() + ":";
      for (const std::string& s : EnemyStates(c->watch)) out += " " + s;
      out += "\n";
    }
    return out;
  }
};

TEST_F(EnemyOnlineTest, EveryCopyPatrolsTheRingTheMasterChooses) {
  Start();
  ASSERT_TRUE(RingGoesOn(clients, 3)) << Describe();
  // Every copy went through the same moves, whoever arrived first.
  const States moves = EnemyMoves(A().watch);
  for (ChaserClient* c : clients) {
    const States mine = EnemyMoves(c->watch);
    const size_t n = std::min(mine.size(), moves.size());
    EXPECT_EQ(States(mine.begin(), mine.begin() + n), States(moves.begin(), moves.begin() + n))
        << Describe();
  }
}

// The chased player's client decides: it names the chase and, when the player runs off, sends
// the patrol again, which every copy follows.
TEST_F(EnemyOnlineTest, TheChasedPlayersClientDecidesTheChaseAndItsEnd) {
  Start();
  Run(500);
  IntoTheSphere(B());
  ASSERT_TRUE(RunUntil([&] { return AllChasing(B().nickname()); })) << Describe();
  ASSERT_TRUE(RunUntil([&] { return AllIn(StateEnemy::Attack, B().nickname()); }, 5000))
      << Describe();
  EXPECT_TRUE(Everyone([](ChaserClient& c) { return c.watch.strikes.empty(); }));
  Away(B());
  ASSERT_TRUE(RunUntil([&] { return AllIn(StateEnemy::Patrol, ""); }, 3000)) << Describe();
  ASSERT_TRUE(RingGoesOn(clients, 2)) << Describe();
}

// A chase lost while a train chase runs goes on as the train run, on every copy; the run's
// strikes are sent by the master and land on every client's train through AttackTrain.
TEST_F(EnemyOnlineTest, ALostChaseDuringATrainChaseRunsForTheTrainOnEveryCopy) {
  Start();
  Run(500);
  IntoTheSphere(C());
  ASSERT_TRUE(RunUntil([&] { return AllChasing(C().nickname()); })) << Describe();
  A().In([&] {
    A().enemy()->timeToChaseTrain = 60;
    A().enemy()->ChaseTrain();
  });
  ASSERT_TRUE(RunUntil([&] { return Everyone([](auto& c) { return c.enemy()->chaseTrain; }); }));
  Away(C());
  ASSERT_TRUE(RunUntil([&] { return AllIn(StateEnemy::Train, ""); }, 3000)) << Describe();
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](ChaserClient& c) { return c.probe()->strikes.size() >= 2; }); },
      15000))
      << Describe();
  Run(100);
  const size_t strikes = A().probe()->strikes.size();
  EXPECT_TRUE(Everyone([&](ChaserClient& c) {
    return c.probe()->strikes.size() == strikes && c.attackTrainRaised == static_cast<int>(strikes);
  }));
}

// A train chase from the master sends every copy after the train from its rest.
TEST_F(EnemyOnlineTest, TheMastersTrainChaseReachesEveryCopy) {
  Start();
  // Only the master's call starts one.
  B().In([&] { B().enemy()->ChaseTrain(); });
  Run(300);
  EXPECT_TRUE(Everyone([](ChaserClient& c) { return !c.enemy()->chaseTrain; }));
  A().In([&] { A().enemy()->ChaseTrain(); });
  ASSERT_TRUE(RunUntil([&] { return AllIn(StateEnemy::Train, ""); }, 3000)) << Describe();
  // When it ends, the ring goes on everywhere.
  ASSERT_TRUE(RunUntil([&] { return AllIn(StateEnemy::Patrol, ""); }, 8000)) << Describe();
  ASSERT_TRUE(RingGoesOn(clients, 2)) << Describe();
}

// A client leaves while a player is chased: the chased player (not the master), a chased
// master, or the master while another player is chased. The copies left behind go back to the
// ring under the master once nobody is chased, none left waiting or chasing.
struct LeaverCase {
  const char* name;
  size_t chased;  // 0 the master, 1 and 2 the others
  size_t leaver;
};

class EnemyLeaverTest : public EnemyOnlineTest, public ::testing::WithParamInterface<LeaverCase> {};

TEST_P(EnemyLeaverTest, WhenTheDecidingClientLeavesTheMasterResumesControl) {
  Start();
  Run(500);
  ChaserClient& chased = *clients[GetParam().chased];
  ChaserClient& leaver = *clients[GetParam().leaver];
  IntoTheSphere(chased);
  ASSERT_TRUE(RunUntil([&] { return AllChasing(chased.nickname()); })) << Describe();
  std::vector<ChaserClient*> stay;
  for (ChaserClient* c : clients) {
    if (c != &leaver) stay.push_back(c);
  }
  leaver.room->LeaveRoom();
  if (&leaver != &chased) {
    // The chased player's client goes on deciding, and lets go when its player runs off.
    Run(1000);
    ASSERT_TRUE(AllChasing(chased.nickname(), stay)) << Describe();
    Away(chased);
  }
  ASSERT_TRUE(RunUntil([&] { return AllIn(StateEnemy::Patrol, "", stay); }, 3000)) << Describe();
  EXPECT_TRUE(RingGoesOn(stay, 2)) << Describe();
}

INSTANTIATE_TEST_SUITE_P(Enemy, EnemyLeaverTest,
                         ::testing::Values(LeaverCase{"TheChasedPlayer", 1, 1},
                                           LeaverCase{"TheChasedMaster", 0, 0},
                                           LeaverCase{"TheMasterWhileAnotherIsChased", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyOnlineTest, CallsFromAClientThatDoesNotDecideOrWithBadPayloadsAreDropped) {
  Start();
  Run(300);
  using engine::Value;
  const BadCall cases[] = {
      {"a state from a client that does not decide",
       2,
       EnemyController::kSetStateRpc,
       {Value(int32_t{6})}},
      {"a waypoint from a client that does not decide",
       2,
       EnemyController::kSetWaypointRpc,
       {Value(int32_t{2})}},
      {"a target from a client that is not the master",
       1,
       EnemyController::kSetTargetRpc,
       {Value("P0200")}},
      {"a train chase from a client that is not the master", 1, EnemyController::kSetTrainRpc, {}},
      {"a train strike from a client that is not the master",
       2,
       EnemyController::kAttackTrainRpc,
       {}},
      {"a state key no state has", 0, EnemyController::kSetStateRpc, {Value(int32_t{9})}},
      {"a state of the wrong kind", 0, EnemyController::kSetStateRpc, {Value("Train")}},
      {"a state with two arguments",
       0,
       EnemyController::kSetStateRpc,
       {Value(int32_t{6}), Value(int32_t{6})}},
      {"a waypoint id no waypoint has", 0, EnemyController::kSetWaypointRpc, {Value(int32_t{99})}},
      {"a waypoint of the wrong kind", 0, EnemyController::kSetWaypointRpc, {Value(1.5f)}},
      {"an empty target", 0, EnemyController::kSetTargetRpc, {Value("")}},
      {"a target that is no name", 0, EnemyController::kSetTargetRpc, {Value(int32_t{200})}},
      {"a target name too long",
       0,
       EnemyController::kSetTargetRpc,
       {Value(std::string(EnemyController::kMaxNameLength + 1, 'x'))}},
      {"a target no player of the room has", 0, EnemyController::kSetTargetRpc, {Value("P0999")}},
      {"a train chase with an argument", 0, EnemyController::kSetTrainRpc, {Value(true)}},
      {"a train strike with an argument", 0, EnemyController::kAttackTrainRpc, {Value(int32_t{1})}},
  };
  ExpectDropsLoggedOnce(
      cases, [](ChaserClient& c) { return c.enemy()->pv.get(); }, "EnemyController");
  EXPECT_TRUE(Everyone([](ChaserClient& c) {
    const EnemyController* e = c.enemy();
    return e->owner.empty() && !e->chaseTrain && e->stateEnemy != StateEnemy::Train &&
           c.probe()->strikes.empty() && c.attackTrainRaised == 0;
  })) << Describe();
}

}  // namespace
}  // namespace cumbre::test
