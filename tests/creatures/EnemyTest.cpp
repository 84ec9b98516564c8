// The chasing enemy in single-player: its ring and rests, the chase of a player it finds, the
// strike in reach that does nothing to the player, the lost target, the train-chase window and
// the run to the train, whose strikes raise AttackTrain and reach the train through the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "creatures/WaypointRing.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "frame/playerHealth.h"
#include "tests/creatures/ChaserScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using States = std::vector<std::string>;

class EnemyTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  EnemyTest() : scope_(ctx) {
    ReadyForChaserArena(ctx, watch);
    engine::SceneManager::Of(ctx).AddToBuildList("Course", kChaserScene);
  }
  ~EnemyTest() override { ctx.journal().SetSink({}); }

  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(ctx).LoadScene("Course"))
        << engine::SceneManager::Of(ctx).lastError();
    enemy = EnemyOf(ctx);
    ASSERT_NE(enemy, nullptr);
    const auto* agent = enemy->GetComponent<engine::NavAgent>();
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    probe = StrikeProbeOf(ctx);
    ASSERT_NE(probe, nullptr);
    player = ManageGame::mg.get()->jugador.get();
    ASSERT_NE(player, nullptr);
    WatchStrikes(watch);
    ManageEvent::Hub()->AttackTrain.AddListener([this] { ++attackTrainRaised; });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Step(kDt);
  }
  template <class F>
  bool RunUntil(F done, float seconds) {
    for (float t = 0; t < seconds && !done(); t += kDt) ctx.Step(kDt);
    return done();
  }
  bool RunUntilState(StateEnemy state, float seconds) {
    return RunUntil([&] { return enemy->stateEnemy == state; }, seconds);
  }
  float now() { return ctx.clock().time(); }
  float DistanceTo(Vec3 to) const {
    const Vec3 p = enemy->transform().position();
    return glm::distance(Vec3(p.x, 0, p.z), Vec3(to.x, 0, to.z));
  }
  // The player somewhere the enemy cannot see it, and then where it stands.
  void PutPlayer(Vec3 at) { player->transform().SetPosition(at); }
  std::string Describe() const {
    std::string out;
    for (const std::string& s : EnemyStates(watch)) out += s + " ";
    return out;
  }

  engine::Context ctx;
  engine::ContextScope scope_;
  MonsterWatch watch;
  EnemyController* enemy = nullptr;
  StrikeProbe* probe = nullptr;
  engine::Object* player = nullptr;
  int attackTrainRaised = 0;
};

TEST_F(EnemyTest, PatrolsItsRingAndRestsAtEachWaypoint) {
  ASSERT_NO_FATAL_FAILURE(Load());
  PutPlayer(kFarAway);
  // Placed without a waypoint, it rests where it stands first.
  ASSERT_TRUE(RunUntilState(StateEnemy::Idle, 1)) << Describe();
  EXPECT_LT(DistanceTo(kChaserStart), 0.1f);
  const Vec3 ring[] = {{8, 0, 10}, {-8, 0, 10}, {8, 0, 10}};
  for (const Vec3& at : ring) {
    ASSERT_TRUE(RunUntilState(StateEnemy::Patrol, 5)) << Describe();
    ASSERT_TRUE(RunUntilState(StateEnemy::Idle, 15)) << Describe();
    EXPECT_LT(DistanceTo(at), 1.0f);
    // It rests timeToWait before it goes on.
    const float rest = now();
    ASSERT_TRUE(RunUntilState(StateEnemy::Patrol, 5));
    EXPECT_NEAR(now() - rest, enemy->timeToWait, 2 * kDt);
  }
  EXPECT_TRUE(watch.strikes.empty());
  EXPECT_EQ(attackTrainRaised, 0);
}

// The ring's helper as both creatures use it: the next free waypoint, a waypoint by id, freeing.
TEST(WaypointRingTest, ChoosesTakesAndFreesWaypoints) {
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  engine::Object* a = ctx.world().CreateObject("A");
  engine::Object* b = ctx.world().CreateObject("B");
  const auto at = [](engine::Object* o) { return engine::Ref<engine::Transform>(&o->transform()); };
  std::vector<Waypoint> ring{{at(a), true, 1, 1, 2},
                             {at(b), false, 2, 3, 4},
                             {{}, true, 3, 1, 1},
                             {at(b), false, 2, 5, 6}};
  int actual = -1;
  EXPECT_EQ(waypoints::GetIdWayPoint(ring, actual), 1);
  // Unavailable entries and an entry without a point are passed over.
  EXPECT_EQ(waypoints::GetIdWayPoint(ring, actual), 1);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(waypoints::GetWaypointById(ring, 2), 1);
  EXPECT_TRUE(ring[1].disponible);
  EXPECT_FALSE(ring[3].disponible);
  EXPECT_EQ(waypoints::GetWaypointById(ring, waypoints::kNone), -1);
  EXPECT_EQ(waypoints::GetWaypointById(ring, 9), -1);
  ring[1].disponible = false;
  waypoints::SetPointAvailable(ring, 2, waypoints::Marks::First);
  EXPECT_TRUE(ring[1].disponible);
  EXPECT_FALSE(ring[3].disponible);
  waypoints::SetPointAvailable(ring, 2, waypoints::Marks::Every);
  EXPECT_TRUE(ring[3].disponible);
  EXPECT_TRUE(waypoints::Names(ring, waypoints::kNone));
  EXPECT_TRUE(waypoints::Names(ring, 3));
  EXPECT_FALSE(waypoints::Names(ring, 9));
  // Fewer than two, or none free: nowhere to go.
  std::vector<Waypoint> one{{at(a), true, 1, 1, 1}};
  EXPECT_EQ(waypoints::GetIdWayPoint(one, actual), waypoints::kNone);
  for (Waypoint& w : ring) w.disponible = false;
  EXPECT_EQ(waypoints::GetIdWayPoint(ring, actual), waypoints::kNone);
}

// A player in the sphere is chased to reach, where the enemy stands facing it; its strikes only
// wait for the next one. Beyond 1.2 radii it is lost, and the enemy patrols again, or runs for
// the train while a train chase lasts.
struct LostTargetCase {
  const char* name;
  bool trainChase;
  StateEnemy after;
};

class EnemyChaseTest : public EnemyTest, public ::testing::WithParamInterface<LostTargetCase> {};

TEST_P(EnemyChaseTest, ChasesThePlayerStandsFacingItInReachAndLosesItBeyondItsReach) {
  ASSERT_NO_FATAL_FAILURE(Load());
  playerHealth* health = ManageGame::mg.get()->ph.get();
  const float wounds = health ? health->heridas : 0;
  PutPlayer(kNearMonster);
  ASSERT_TRUE(RunUntilState(StateEnemy::Chase, 2)) << Describe();
  EXPECT_EQ(enemy->target.get(), &player->transform());
  ASSERT_TRUE(RunUntilState(StateEnemy::Attack, 5)) << Describe();
  EXPECT_LT(DistanceTo(kNearMonster), enemy->stopDistanceAttack + 0.1f);
  // Facing the player, striking once a delay and doing nothing else.
  Frames(1);
  const float firstStrike = enemy->delayAttackTimeCheck;
  Frames(static_cast<int>(2.5f / kDt));
  EXPECT_EQ(enemy->stateEnemy, StateEnemy::Attack);
  EXPECT_NEAR(enemy->delayAttackTimeCheck - firstStrike, 2 * enemy->delayAttackTime, 0.05f);
  const Vec3 toPlayer = engine::NormalizedOrZero(
      Vec3(kNearMonster.x, 0, kNearMonster.z) -
      Vec3(enemy->transform().position().x, 0, enemy->transform().position().z));
  EXPECT_GT(glm::dot(enemy->transform().forward(), toPlayer), 0.95f);
  EXPECT_TRUE(watch.strikes.empty());
  if (health) {
    EXPECT_EQ(health->heridas, wounds);
  }
  // The player steps away a little: the enemy follows.
  PutPlayer(kNearMonster + Vec3(0, 0, -4));
  ASSERT_TRUE(RunUntilState(StateEnemy::Chase, 1)) << Describe();
  ASSERT_TRUE(RunUntilState(StateEnemy::Attack, 5)) << Describe();
  if (GetParam().trainChase) enemy->ChaseTrain();
  PutPlayer(kFarAway);
  ASSERT_TRUE(RunUntil([&] { return EnemyMoves(watch).back() != "Attack"; }, 2)) << Describe();
  EXPECT_EQ(enemy->stateEnemy, GetParam().after) << Describe();
  EXPECT_EQ(EnemyMoves(watch), (States{"Idle", "Chase", "Attack", "Chase", "Attack",
                                       GetParam().trainChase ? "Train" : "Patrol"}))
      << Describe();
}

INSTANTIATE_TEST_SUITE_P(Enemy, EnemyChaseTest,
                         ::testing::Values(LostTargetCase{"Patrols", false, StateEnemy::Patrol},
                                           LostTargetCase{"RunsForTheTrain", true,
                                                          StateEnemy::Train}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyTest, ATrainChaseLastsItsTimeAndRestartsFromNow) {
  ASSERT_NO_FATAL_FAILURE(Load());
  PutPlayer(kFarAway);
  Frames(3);
  EXPECT_FALSE(enemy->chaseTrain);
  enemy->ChaseTrain();
  const float end = now() + enemy->timeToChaseTrain;
  EXPECT_FLOAT_EQ(enemy->timeToChaseTrainCheck, end);
  // Every frame, the chase runs while now has not passed its end.
  bool restarted = false;
  while (now() <= end + 4 * kDt) {
    Frames(1);
    ASSERT_EQ(enemy->chaseTrain, now() <= enemy->timeToChaseTrainCheck) << now();
    if (!restarted && now() > end - 1) {
      restarted = true;
      // A second call restarts it from now.
      enemy->ChaseTrain();
      ASSERT_FLOAT_EQ(enemy->timeToChaseTrainCheck, now() + enemy->timeToChaseTrain);
    }
  }
  EXPECT_TRUE(enemy->chaseTrain);
  ASSERT_TRUE(RunUntil([&] { return !enemy->chaseTrain; }, enemy->timeToChaseTrain));
}

// The run to the train: twice the chase speed while far, the chase speed near, a strike a
// delay within half a metre, each raising AttackTrain, which the scene wires to the train; when
// the chase ends the enemy patrols again.
TEST_F(EnemyTest, RunsForTheTrainAndItsStrikesReachTheTrainThroughAttackTrain) {
  ASSERT_NO_FATAL_FAILURE(Load());
  PutPlayer(kFarAway + Vec3(10, 0, 0));
  ASSERT_TRUE(RunUntilState(StateEnemy::Idle, 15)) << Describe();
  enemy->ChaseTrain();
  ASSERT_TRUE(RunUntilState(StateEnemy::Train, 1)) << Describe();
  float farSpeed = 0;
  float nearSpeed = 0;
  std::vector<float> strikeTimes;
  const auto step = [&] {
    ctx.Step(kDt);
    const float gap = DistanceTo(kTrainAt);
    const engine::NavAgent* agent = enemy->navAgent();
    if (gap > enemy->maxDistanceToIncrementSpeed + 1) farSpeed = std::max(farSpeed, agent->speed);
    if (gap < enemy->maxDistanceToIncrementSpeed - 1 && enemy->stateEnemy == StateEnemy::Train) {
      nearSpeed = std::max(nearSpeed, agent->speed);
    }
    if (probe->strikes.size() > strikeTimes.size()) strikeTimes.push_back(now());
  };
  while (enemy->chaseTrain) step();
  EXPECT_FLOAT_EQ(farSpeed, enemy->chaseSpeed * EnemyController::kSprintFactor);
  EXPECT_FLOAT_EQ(nearSpeed, enemy->chaseSpeed);
  ASSERT_GE(strikeTimes.size(), 2u);
  for (size_t i = 1; i < strikeTimes.size(); ++i) {
    EXPECT_NEAR(strikeTimes[i] - strikeTimes[i - 1], enemy->delayAttackTime, 2 * kDt);
  }
  EXPECT_EQ(attackTrainRaised, static_cast<int>(probe->strikes.size()));
  for (float s : probe->strikes) EXPECT_EQ(s, kStrikeOnTrain);
  EXPECT_TRUE(watch.strikes.empty());
  ASSERT_TRUE(RunUntilState(StateEnemy::Patrol, 1)) << Describe();
  Frames(60);
  EXPECT_EQ(probe->strikes.size(), strikeTimes.size());
}

}  // namespace
}  // namespace cumbre::test
