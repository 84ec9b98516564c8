// The monster online: three clients of the in-process room service in the arena, each running
// its own copy. The master client decides while nobody is chased, the chased player's client
// while someone is; every copy follows the decisions in the server's order, and a copy takes a
// decision only from the client it sees deciding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/NavAgent.h"
#include "engine/net/NetworkView.h"
#include "tests/creatures/MonsterScene.h"
#include "tests/support/ThreeClientRoom.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using Actions = std::vector<std::string>;

// Both accessors look the object up through this client's own context at every call, so two
// clients never share a monster or a train.
struct MonsterClient : RecordingClient<MonsterWatch> {
  // Counts runs of the attack sequence on this client's copy. It is kept apart from
  // `watch.strikes` because the sequence runs on every copy, while a strike on a player is
  // recorded only at the client that is struck.
  int attackRuns = 0;

  VorraxController* monster() const { return MonsterOf(*ctx); }
  TrainProbe* train() const { return TrainOf(*ctx); }
};

class VorraxOnlineTest : public ThreeClientRoom<MonsterClient> {
 protected:
  VorraxOnlineTest() : ThreeClientRoom(23, kMonsterScene) {}

  // Three clients in the arena; the first is the master client.
  void Start() {
    SeatThree([](MonsterClient& c) { ReadyForArena(*c.ctx, c.watch); });
    for (MonsterClient* c : clients) {
      c->In([c] {
        // A fatal assertion leaves only the lambda it stands in. That keeps the lines below from
        // using a null monster, but the loop and the test itself go on.
        ASSERT_NE(c->monster(), nullptr);
        WatchStrikes(c->watch);
        // The counter replaces the monster's own attack sequence, so it has to be in place before
        // any strike; an earlier run would be missing from `attackRuns`.
        c->monster()->attackEvt = CountingSequence(*c->ctx, "Attack", c->attackRuns);
      });
    }
  }
  // Walks `c`'s own character into the monster's sphere, as `c`'s copy of the monster stands.
  void IntoTheSphere(MonsterClient& c) {
    c.In([&c] {
      // The monster's position is read once, here. The character stands 3 units along negative z
      // from where the monster is now and does not follow it afterwards.
      c.own()->transform().SetPosition(c.monster()->transform().position() + Vec3(0, 0, -3));
    });
  }
  void Away(MonsterClient& c) {
    c.In([&c] { c.own()->transform().SetPosition(kFarAway); });
  }
  static std::string Describe(const MonsterClient& c) {
    std::string out = c.nickname() + ":";
    for (const std::string& a : c.watch.Actions()) out += " " + a;
    return out;
  }
};

TEST_F(VorraxOnlineTest, EveryCopyPatrolsTheRingTheMasterChooses) {
  Start();
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](auto& c) { return c.watch.Count("patrol") >= 3; }); }, 40000))
      << Describe(A()) << "\n"
      << Describe(B()) << "\n"
      << Describe(C());
  for (MonsterClient* c : clients) {
    SCOPED_TRACE(c->nickname());
    const Actions patrols = c->watch.Patrols();
    // The wait above ended with at least three patrols on each copy. Only the first three are
    // compared, since a copy may have begun a fourth by the time the slowest reaches its third.
    EXPECT_EQ(Actions(patrols.begin(), patrols.begin() + 3),
              (Actions{"Waypoint1", "Waypoint2", "Waypoint1"}));
    EXPECT_TRUE(c->watch.strikes.empty());
  }
}

TEST_F(VorraxOnlineTest, ThePlayerInTheSphereIsChasedAndOnlyItsClientIsStruck) {
  Start();
  Run(500);
  IntoTheSphere(B());
  ASSERT_TRUE(RunUntil([&] { return B().watch.strikes.size() >= 2; }, 6000)) << Describe(B());
  // B's second strike is proof that the chase is under way; by then the other two copies must name
  // the same owner and be in the same state.
  EXPECT_TRUE(Everyone([&](MonsterClient& c) {
    return c.monster()->owner == B().nickname() && c.monster()->stateEnemy == StateEnemy::Chase;
  }));
  EXPECT_TRUE(A().watch.strikes.empty());
  EXPECT_TRUE(C().watch.strikes.empty());
  // The strike's animation and sequence run on every copy.
  EXPECT_GT(A().attackRuns, 0);
  EXPECT_GT(C().attackRuns, 0);
  // "strike" is logged by the client that decides on it, so B's count equals the strikes B
  // received, while A ran the sequence yet logs none.
  EXPECT_EQ(B().watch.Count("strike"), static_cast<int>(B().watch.strikes.size()));
  EXPECT_EQ(A().watch.Count("strike"), 0);
  // The chased player runs off: its client lets go, and the master decides again.
  Away(B());
  // An empty owner alone would only show that the chase ended. The last action must also be
  // "patrol", which shows the copy has taken up a new decision.
  ASSERT_TRUE(RunUntil([&] {
    return Everyone([](MonsterClient& c) {
      return c.monster()->owner.empty() && c.watch.Actions().back() == "patrol";
    });
  }));
  // Letting go is likewise logged only where it was decided: once at B, the chased client, and not
  // at the master.
  EXPECT_EQ(B().watch.Count("lose"), 1);
  EXPECT_EQ(A().watch.Count("lose"), 0);
}

TEST_F(VorraxOnlineTest, OfTwoPlayersFoundAtOnceTheFirstNamedThroughTheServerIsChasedEverywhere) {
  Start();
  Run(500);
  IntoTheSphere(B());
  IntoTheSphere(C());
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](MonsterClient& c) { return !c.monster()->owner.empty(); }); }));
  // Either player may win, so the test reads the winner from A's copy and derives the victim and
  // the spared player from that name.
  const std::string chased = A().monster()->owner;
  EXPECT_TRUE(chased == B().nickname() || chased == C().nickname()) << chased;
  MonsterClient& victim = chased == B().nickname() ? B() : C();
  MonsterClient& spared = chased == B().nickname() ? C() : B();
  ASSERT_TRUE(RunUntil([&] { return !victim.watch.strikes.empty(); }, 6000)) << Describe(victim);
  // Checked again after the first strike: the player named second must not have replaced the first
  // on any copy.
  EXPECT_TRUE(Everyone([&](MonsterClient& c) { return c.monster()->owner == chased; }));
  EXPECT_TRUE(spared.watch.strikes.empty());
  EXPECT_TRUE(A().watch.strikes.empty());
}

TEST_F(VorraxOnlineTest, WhenTheChasedPlayerLeavesTheMasterDecidesAgain) {
  Start();
  Run(500);
  IntoTheSphere(B());
  ASSERT_TRUE(RunUntil([&] { return !B().watch.strikes.empty(); }, 6000)) << Describe(B());
  // B is out of the room and no longer receives decisions, so its copy must be left out of the
  // checks that follow.
  const std::vector<MonsterClient*> stay{&A(), &C()};
  B().room->LeaveRoom();
  ASSERT_TRUE(RunUntil(
      [&] {
        return Everyone(
            [](MonsterClient& c) {
              return c.monster()->owner.empty() && c.watch.Actions().back() == "patrol";
            },
            stay);
      },
      2000))
      << Describe(A()) << "\n"
      << Describe(C());
  // And goes on deciding: the ring goes round.
  const int patrols = A().watch.Count("patrol");
  EXPECT_TRUE(RunUntil([&] { return C().watch.Count("patrol") >= patrols + 2; }, 30000))
      << Describe(C());
}

TEST_F(VorraxOnlineTest, WhenTheMasterLeavesTheNextMasterDecidesForTheCopiesLeftWaiting) {
  Start();
  // The copies head for their first waypoint; the master's is held back, so the others arrive
  // first and wait for a decision the master will never send.
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](auto& c) { return c.watch.Count("patrol") == 1; }); }, 5000));
  // Only A's agent is slowed. Each client moves its own copy, so B's and C's monsters keep their
  // speed.
  A().In([&] { A().monster()->navAgent()->speed = 0.1f; });
  ASSERT_TRUE(RunUntil([&] {
    return Everyone([](MonsterClient& c) { return c.monster()->stateEnemy == StateEnemy::Wait; },
                    {&B(), &C()});
  }));
  // A copy that wanted to rest, without the say, waits standing.
  EXPECT_TRUE(Everyone([](MonsterClient& c) { return c.monster()->navAgent()->isStopped(); },
                       {&B(), &C()}));
  A().room->LeaveRoom();
  const std::vector<MonsterClient*> stay{&B(), &C()};
  // Each copy had one patrol when A was slowed, so reaching three takes further decisions, and
  // with A gone they must come from the new master.
  EXPECT_TRUE(RunUntil(
      [&] { return Everyone([](MonsterClient& c) { return c.watch.Count("patrol") >= 3; }, stay); },
      30000))
      << Describe(B()) << "\n"
      << Describe(C());
}

TEST_F(VorraxOnlineTest, TheUnlimitedTrainChaseStillChasesThePlayerItFinds) {
  Start();
  A().In([&] { A().monster()->ChaseTrain(true); });
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](MonsterClient& c) { return c.monster()->unlimitedAttack; }); }));
  // Every player is in the unlimited sphere: one is chosen, and its chase holds.
  ASSERT_TRUE(RunUntil([&] {
    return Everyone([](MonsterClient& c) { return !c.monster()->owner.empty(); });
  })) << Describe(A());
  const std::string chased = A().monster()->owner;
  MonsterClient* victim = nullptr;
  // The owner is a nickname, so it is matched against the clients to find whose strikes to wait
  // for.
  for (MonsterClient* c : clients) {
    if (c->nickname() == chased) victim = c;
  }
  ASSERT_NE(victim, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !victim->watch.strikes.empty(); }, 20000)) << Describe(*victim);
  EXPECT_TRUE(Everyone([&](MonsterClient& c) {
    return c.monster()->owner == chased && c.monster()->stateEnemy == StateEnemy::Chase;
  }));
  for (MonsterClient* c : clients) {
    if (c == victim) continue;
    EXPECT_TRUE(c->watch.strikes.empty()) << c->nickname();
  }
}

TEST_F(VorraxOnlineTest, TrainStrikesLandOnEveryClientsTrain) {
  Start();
  for (MonsterClient* c : clients) {
    c->In([c] {
      c->train()->riders = 1;
      ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", true);
    });
  }
  // Only the master's call starts a train chase.
  B().In([&] { B().monster()->ChaseTrain(false); });
  // Time for a wrongly accepted call to reach every copy; without it, the zero counts below would
  // prove nothing.
  Run(300);
  EXPECT_TRUE(Everyone([](MonsterClient& c) { return c.watch.Count("train chase") == 0; }));
  A().In([&] { A().monster()->ChaseTrain(false); });
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](MonsterClient& c) { return c.train()->strikes.size() >= 3; }); },
      20000))
      << Describe(A());
  // The wait above ends when the slowest copy has three strikes, and another copy may be ahead.
  // This short run lets calls under way arrive before the totals are compared.
  Run(100);
  const size_t strikes = A().train()->strikes.size();
  EXPECT_TRUE(Everyone([&](MonsterClient& c) {
    // Each strike must reach each train once and run the sequence once on each copy, so a lost or
    // doubled call breaks the equality.
    return c.train()->strikes.size() == strikes && c.attackRuns == static_cast<int>(strikes);
  }));
  EXPECT_EQ(A().watch.Count("strike train"), static_cast<int>(strikes));
}

TEST_F(VorraxOnlineTest, DamageTotalsAreExactWithThreeClients) {
  Start();
  // Each client's turret lands four hits of 5 in one frame: two calls of 10 each.
  for (MonsterClient* c : clients) {
    // All four hits are emitted inside one call, with no frame between them. Four times 5 is 20
    // per client and 60 for three, which takes the life from 100 to 40.
    c->In([] {
      for (int i = 0; i < 4; ++i) {
        ManageEvent::Emit(&ManageEvent::SetDamageEnemy, "SetDamageEnemy", 5.0f);
      }
    });
  }
  Run(300);
  EXPECT_TRUE(Everyone([](MonsterClient& c) {
    // Zero `actualDamage` shows that no damage is left over, still waiting to be counted.
    return c.monster()->actualLife == 40 && c.monster()->actualDamage == 0;
  })) << A().monster()->actualLife;
}

TEST_F(VorraxOnlineTest, CallsFromAClientThatDoesNotDecideOrWithBadPayloadsAreDropped) {
  Start();
  Run(300);
  using engine::Value;
  // The number is the sending client, 0 being the master. Nobody is chased, so the master decides;
  // the malformed states, waypoints and train strike come from 0, so that the payload alone can be
  // the reason for the drop.
  const BadCall cases[] = {
      {"a state from a client that does not decide",
       2,
       VorraxController::kSetStateRpc,
       {Value(int32_t{6})}},
      {"a waypoint from a client that does not decide",
       2,
       VorraxController::kSetWaypointRpc,
       {Value(int32_t{2})}},
      {"a train strike from a client that does not decide",
       1,
       VorraxController::kAttackTrainRpc,
       {}},
      {"a train chase from a client that is not the master",
       1,
       VorraxController::kSetTrainRpc,
       {Value(true)}},
      {"a state key no state has", 0, VorraxController::kSetStateRpc, {Value(int32_t{4})}},
      {"a state of the wrong kind", 0, VorraxController::kSetStateRpc, {Value("Train")}},
      {"a state with two arguments",
       0,
       VorraxController::kSetStateRpc,
       {Value(int32_t{6}), Value(int32_t{6})}},
      {"a waypoint id no waypoint has", 0, VorraxController::kSetWaypointRpc, {Value(int32_t{99})}},
      {"a train strike with an argument",
       0,
       VorraxController::kAttackTrainRpc,
       {Value(int32_t{1})}},
      {"negative damage", 2, VorraxController::kSetDamageRpc, {Value(-50.0f)}},
      {"damage beyond any turret", 2, VorraxController::kSetDamageRpc, {Value(1e9f)}},
      {"an empty target", 2, VorraxController::kSetTargetRpc, {Value("")}},
      {"a target that is no name", 2, VorraxController::kSetTargetRpc, {Value(int32_t{200})}},
      {"a target name too long",
       2,
       VorraxController::kSetTargetRpc,
       {Value(std::string(VorraxController::kMaxNameLength + 1, 'x'))}},
  };
  ExpectDropsLoggedOnce(
      cases, [](MonsterClient& c) { return c.monster()->pv.get(); }, "VorraxController");
  // Dropping must also leave no trace: full life rules out both damage calls, an empty owner the
  // bad targets, and the train checks the forged strike and chase.
  EXPECT_TRUE(Everyone([](MonsterClient& c) {
    const VorraxController* m = c.monster();
    return m->actualLife == 100 && m->owner.empty() && !m->unlimitedAttack &&
           c.train()->strikes.empty() && c.watch.Count("train") == 0 &&
           c.watch.Count("train chase") == 0;
  }));
}

}  // namespace
}  // namespace cumbre::test
