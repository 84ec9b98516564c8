// The monster in single-player, on the arena's real navmesh and physics with the male character:
// its patrol ring and rests, detection, the chase and its strikes, losing the player, the train
// chase, the damage it takes, and the waypoint choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/SetVolume.h"
#include "camera/cam.h"
#include "creatures/ChaseSound.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "player/controlador.h"
#include "tests/creatures/MonsterScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using Actions = std::vector<std::string>;

// Shared ground for the monster tests. Each test calls Start, then moves the player or emits game
// events, runs frames and reads what the monster did from watch, which records its actions and the
// strikes that landed on the player. The four counters tell how often each event sequence ran,
// something the list of actions does not show.
class VorraxTest : public MonsterArena {
 public:
  // Loads the arena with the chase and strike sequences counted, and plays its first frame.
  void Start() {
    // Load has to come first because the lines below write through monster. The counting sequences
    // go in before the first frame, so whatever that frame triggers is already counted: ownRuns
    // stands at 1 after it.
    Load();
    monster->startChaseEvt = CountingSequence(ctx, "StartChase", startRuns);
    monster->stopChaseEvt = CountingSequence(ctx, "StopChase", stopRuns);
    monster->attackEvt = CountingSequence(ctx, "Attack", attackRuns);
    AddCountingStep(*monster->GetComponent<Eventos>(), ownRuns);
    Frames(1);
  }
  // Puts the player in the monster's sphere and runs until the first strike.
  void ChaseToFirstStrike() {
    // Three units away is inside the usual radius of 5, so the monster can notice the player from
    // where it stands.
    Put(monster->transform().position() + Vec3(0, 0, -3));
    // A failed ASSERT in a helper leaves the helper but not the test that called it. The actions
    // so far are printed to explain what follows.
    ASSERT_TRUE(RunUntil([&] { return !watch.strikes.empty(); }, 5)) << Describe();
  }
  std::string Describe() const {
    std::string out;
    for (const std::string& a : watch.Actions()) out += a + " ";
    return out;
  }
  float Now() { return ctx.clock().time(); }

  int startRuns = 0, stopRuns = 0, attackRuns = 0, ownRuns = 0;
};

void BlindEnemy(bool b) {
  // The switch reaches the monster through the game's event, as in play, not through a call on the
  // monster. It stays set until the opposite value is emitted, so a test that goes on afterwards
  // has to undo it.
  ManageEvent::Emit(&ManageEvent::BlindEnemy, "BlindEnemy", b);
}
void OnTrain(bool b) {
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", b);
}
void TurretHit(float damage) {
  ManageEvent::Emit(&ManageEvent::SetDamageEnemy, "SetDamageEnemy", damage);
}

TEST_F(VorraxTest, PatrolsTheRingAndRestsAtEachWaypoint) {
  Start();
  // The scene's starting state runs no entry: with no destination yet it rests first.
  ASSERT_TRUE(RunUntil([&] { return watch.Count("patrol") == 3; }, 30));
  // Patrols gives the destinations in order. With two waypoints the third leg leads back to the
  // first, which shows that the ring wraps.
  EXPECT_EQ(watch.Patrols(), (Actions{"Waypoint1", "Waypoint2", "Waypoint1"}));
  EXPECT_EQ(watch.Actions(), (Actions{"rest", "patrol", "rest", "patrol", "rest", "patrol"}));
  // Each rest began at the waypoint it walked to.
  EXPECT_LT(Distance({-8, 0, 10}), 1.5f) << "it left before resting at Waypoint2";
  EXPECT_TRUE(watch.strikes.empty());
}

TEST_F(VorraxTest, DetectsChasesAndStrikesThePlayerInItsSphereOncePerInterval) {
  Start();
  Run(0.5f);
  // Half a second without a strike is the control: the strikes that follow come from moving the
  // player.
  EXPECT_TRUE(watch.strikes.empty());
  ChaseToFirstStrike();
  const float first = Now();
  EXPECT_EQ(monster->owner, std::string(ManageGame::kOfflineName));
  EXPECT_EQ(monster->stateEnemy, StateEnemy::Chase);
  EXPECT_EQ(startRuns, 1);
  // The strike lands facing the player, from within striking range.
  const Vec3 toPlayer = player->transform().position() - monster->transform().position();
  // Height is dropped, so the range is measured on the ground. The 0.3 leaves room for movement
  // between the decision to strike and this check.
  EXPECT_LE(glm::length(Vec3(toPlayer.x, 0, toPlayer.z)), monster->stopDistanceAttack + 0.3f);
  // A dot product above 0.9 between unit vectors means the monster faces within about 26 degrees
  // of the player.
  EXPECT_GT(
      glm::dot(monster->transform().forward(), glm::normalize(Vec3(toPlayer.x, 0, toPlayer.z))),
      0.9f);
  // The first strike falls at 0 s, so three strikes within 2.5 s fit an interval of about one
  // second: 0, 1 and 2, with the fourth still to come.
  RunUntil([&] { return Now() >= first + 2.5f; }, 3);
  EXPECT_EQ(watch.strikes, (std::vector<float>{10, 10, 10}));
  EXPECT_EQ(attackRuns, 3);
  EXPECT_EQ(watch.Count("strike"), 3);
  // One local copy keeps begin and end on the same container, however Actions returns its list.
  const Actions actions = watch.Actions();
  const auto detect = std::find(actions.begin(), actions.end(), "detect");
  ASSERT_NE(detect, actions.end());
  EXPECT_EQ(*(detect + 1), "chase");
}

// Without the hit the second strike would fall about 1 s after the first. A hit at 0.5 s restarts
// the wait, which moves it to about 1.5 s, so the checks at 1.3 s and 1.6 s close in on it from
// both sides.
TEST_F(VorraxTest, AHitDelaysTheNextStrike) {
  Start();
  ChaseToFirstStrike();
  const float first = Now();
  RunUntil([&] { return Now() >= first + 0.5f; }, 1);
  TurretHit(10);
  RunUntil([&] { return Now() >= first + 1.3f; }, 1);
  EXPECT_EQ(watch.strikes.size(), 1u) << "struck again within the interval after the hit";
  RunUntil([&] { return Now() >= first + 1.6f; }, 1);
  EXPECT_EQ(watch.strikes.size(), 2u);
}

// The three ways of losing the player run one after another in the same arena. Each case therefore
// needs an undo, and counts are compared with values taken before the loss instead of with fixed
// numbers.
TEST_F(VorraxTest, LosesThePlayerWhoRunsOffBlindsItOrBoardsTheTrain) {
  struct Case {
    const char* what;
    std::function<void(VorraxTest&)> lose;
    std::function<void(VorraxTest&)> undo;
  };
  const Case cases[] = {
      {"runs off",
       [](VorraxTest& t) { t.Put(t.monster->transform().position() + Vec3(0, 0, -11)); },
       [](VorraxTest&) {}},
      {"blinds it", [](VorraxTest&) { BlindEnemy(true); }, [](VorraxTest&) { BlindEnemy(false); }},
      {"boards the train", [](VorraxTest&) { OnTrain(true); }, [](VorraxTest&) { OnTrain(false); }},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChaseToFirstStrike();
    // Taken before the loss: once it has happened, every chase so far must be matched by one lose
    // action, so the two counts are equal.
    const int chases = watch.Count("chase");
    const int stops = stopRuns;
    c.lose(*this);
    Frames(2);
    EXPECT_EQ(watch.Actions().back(), "patrol") << Describe();
    EXPECT_EQ(watch.Count("lose"), chases);
    EXPECT_TRUE(monster->owner.empty());
    EXPECT_EQ(stopRuns, stops + 1);
    // Nothing more lands on the player while it stays out of reach.
    Put(kFarAway);
    // The wait of 1.5 s is longer than the strike interval, so a strike still pending from the
    // ended chase would show up here.
    const size_t strikes = watch.strikes.size();
    Run(1.5f);
    EXPECT_EQ(watch.strikes.size(), strikes);
    // The undo comes while the player is far away, so lifting the blindness or leaving the train
    // does not start a new chase at once. The strikes must be cleared too, because
    // ChaseToFirstStrike waits for a non-empty list and would otherwise return immediately on the
    // next case.
    c.undo(*this);
    watch.strikes.clear();
  }
}

// Follows one limited train chase from start to end: the monster reaches the train, keeps striking
// past its time limit because someone is aboard, and goes back to patrolling within that limit
// after a turret hit.
TEST_F(VorraxTest, ATrainChaseLastsWhileRidersAreAboardAndEndsAfterTheFirstHit) {
  Start();
  EXPECT_EQ(ownRuns, 1) << "the first frame ends the train chase that never began";
  Frames(5);
  EXPECT_EQ(ownRuns, 1);
  // OnTrain stops the monster from picking the player as a target, while riders is what keeps the
  // chase alive. They are separate settings, and this test needs both.
  OnTrain(true);
  train->riders = 1;
  monster->ChaseTrain(false);
  ASSERT_TRUE(RunUntil([&] { return train->strikes.size() >= 3; }, 20)) << Describe();
  EXPECT_LT(Distance(kTrainAt), monster->stopDistanceAttackTrain + 0.3f);
  EXPECT_EQ(watch.Count("train"), 1);
  // Far longer than the chase, and it goes on: the riders keep it going.
  Run(2 * monster->timeChaseTrain);
  EXPECT_EQ(monster->stateEnemy, StateEnemy::Train);
  EXPECT_TRUE(std::all_of(train->strikes.begin(), train->strikes.end(),
                          [](float d) { return d == VorraxController::kTrainStrike; }));
  EXPECT_TRUE(watch.strikes.empty()) << "a rider was struck as a player";
  TurretHit(10);
  // The remaining time is measured from the hit, since the chase has already outlasted its normal
  // length.
  const float hit = Now();
  ASSERT_TRUE(
      RunUntil([&] { return watch.Actions().back() == "patrol"; }, monster->timeChaseTrain + 1))
      << Describe();
  EXPECT_LE(Now() - hit, monster->timeChaseTrain + 0.1f);
  EXPECT_EQ(ownRuns, 2);
  // The end of the chase clears the count of applied damage and brings the radius back to 5, so
  // the next chase starts from the usual values.
  EXPECT_EQ(monster->amountDamage, 0);
  EXPECT_EQ(monster->radio, 5);
}

TEST_F(VorraxTest, AnEmptyTrainGivesAThirdOfTheChase) {
  Start();
  OnTrain(true);  // out of the monster's mind, whatever the radius
  monster->ChaseTrain(false);
  // The clock is read right after ChaseTrain, before the wait for the train action, so the
  // measured third covers the whole chase.
  const float start = Now();
  ASSERT_TRUE(RunUntil([&] { return watch.Count("train") == 1; }, 2));
  EXPECT_EQ(monster->radio, VorraxController::kEmptyTrainRadio);
  ASSERT_TRUE(RunUntil([&] { return watch.Actions().back() == "patrol"; }, 5)) << Describe();
  EXPECT_NEAR(Now() - start, monster->timeChaseTrain / 3, 0.1f);
  EXPECT_EQ(monster->radio, 5);
}

// In the unlimited mode the monster still turns on players, but when it loses one it goes to the
// train instead of back to its patrol.
TEST_F(VorraxTest, TheUnlimitedChaseComesBackToTheTrainFromEveryChase) {
  Start();
  monster->ChaseTrain(true);
  // Even from far away the player gets struck, because the radius is now kUnlimitedRadio instead
  // of 5.
  Put(kFarAway);
  ASSERT_TRUE(RunUntil([&] { return !watch.strikes.empty(); }, 15)) << Describe();
  EXPECT_EQ(monster->radio, VorraxController::kUnlimitedRadio);
  OnTrain(true);
  Frames(2);
  EXPECT_EQ(watch.Actions().back(), "train") << Describe();
  ASSERT_TRUE(RunUntil([&] { return !train->strikes.empty(); }, 10)) << Describe();
  // Once the unlimited chase is on, neither a limited chase nor a smaller radius may weaken it.
  // The run lasts longer than timeChaseTrain, so a time limit that had slipped in would have ended
  // the chase by then.
  monster->ChaseTrain(false);
  monster->SetRadioSphere(3);
  Run(monster->timeChaseTrain + 1);
  EXPECT_EQ(monster->stateEnemy, StateEnemy::Train);
  EXPECT_EQ(monster->radio, VorraxController::kUnlimitedRadio);
  EXPECT_TRUE(monster->unlimitedAttack);
}

TEST_F(VorraxTest, DamageAccumulatesToTheLimitAndLifeRefillsAtZero) {
  Start();
  struct Hit {
    float damage;
    float life;     // after the hit
    float pending;  // accumulated, not yet applied
    int applications;
  };
  // The rows build on each other. Hits of 4 and 4 leave 8 pending with life still at 100; the
  // third brings the total to 12, which is applied at once: 100 - 12 = 88, and pending returns to
  // 0. A hit of 50 is applied directly, giving 38. The next 50 would go below zero, so life
  // refills to 100. Negative, NaN and zero damage must change nothing; a NaN let into the total
  // would spoil every later sum.
  const Hit hits[] = {
      {4, 100, 4, 0},  {4, 100, 8, 0},
      {4, 88, 0, 1},   {50, 38, 0, 2},
      {50, 100, 0, 3},  // the life ran out: refilled, hurt
      {-5, 100, 0, 3}, {std::nanf(""), 100, 0, 3},
      {0, 100, 0, 3},
  };
  for (const Hit& h : hits) {
    SCOPED_TRACE(h.damage);
    TurretHit(h.damage);
    EXPECT_FLOAT_EQ(monster->actualLife, h.life);
    EXPECT_FLOAT_EQ(monster->actualDamage, h.pending);
    EXPECT_EQ(monster->amountDamage, h.applications);
  }
  // No frame runs between the hits, so the monster has entered hurt and left it again by the time
  // the emit returns.
  EXPECT_EQ(watch.Count("hurt"), 1);
  EXPECT_NE(monster->stateEnemy, StateEnemy::Hurt);
}

TEST_F(VorraxTest, TheNextWaypointSkipsTheUnavailableAndTheEmpty) {
  Start();
  engine::Ref<engine::Transform> a(&ctx.world().Find("Waypoint1")->transform());
  engine::Ref<engine::Transform> b(&ctx.world().Find("Waypoint2")->transform());
  struct Case {
    const char* what;
    std::vector<Waypoint> ring;
    std::vector<int> ids;
  };
  // The ids are what successive calls return, starting before the first slot. A lone waypoint
  // gives -1, as does a ring with none available. In a longer ring with a single usable slot, that
  // slot is returned again and again. Waypoint a stands in one ring twice under the ids 1 and 3,
  // so the id tells slots apart and not the transform.
  const Case cases[] = {
      {"one waypoint", {{a, true, 1}}, {-1, -1}},
      {"a ring", {{a, true, 1}, {b, true, 2}, {a, true, 3}}, {1, 2, 3, 1}},
      {"unavailable skipped", {{a, false, 1}, {b, true, 2}, {a, false, 3}}, {2, 2}},
      {"none available", {{a, false, 1}, {b, false, 2}}, {-1, -1}},
      {"an empty slot", {{a, true, 1}, {{}, true, 2}}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    monster->wayPoints = c.ring;
    // Each row starts before the first slot; otherwise the position left by the previous ring
    // would shift its results.
    monster->actualWaypoint = -1;
    std::vector<int> ids;
    for (size_t i = 0; i < c.ids.size(); ++i) ids.push_back(monster->GetIdWayPoint());
    EXPECT_EQ(ids, c.ids);
  }
  // Two slots share the id 2, so the call has to stop at the first match.
  monster->wayPoints = {{a, false, 1}, {b, false, 2}, {a, false, 2}};
  monster->SetPointAvailable(2);
  EXPECT_FALSE(monster->wayPoints[0].disponible);
  EXPECT_TRUE(monster->wayPoints[1].disponible);
  EXPECT_FALSE(monster->wayPoints[2].disponible) << "only the first of an id";
}

TEST_F(VorraxTest, WithNoWaypointAvailableItRestsWhereItStandsFacingWhereItFaced) {
  Start();
  for (Waypoint& w : monster->wayPoints) w.disponible = false;
  // Patrolling nowhere, the agent steers nowhere: no bearing to turn to.
  monster->transform().SetEulerAngles({0, 90, 0});
  Run(4);
  EXPECT_LT(Distance(kMonsterStart), 0.1f);
  EXPECT_NEAR(monster->transform().eulerAngles().y, 90, 0.01f);
  // The cycle of rest and patrol keeps going without a destination; each patrol is recorded with
  // an empty name.
  EXPECT_GE(watch.Count("rest"), 3);
  for (const std::string& p : watch.Patrols()) EXPECT_EQ(p, "");
}

// Calls OnRootMotion by hand in a set of situations and compares the distance moved with the
// animation's own displacement, scaled by the monster's speed.
TEST_F(VorraxTest, TheRootDisplacementAddsOnlyWhileSteeringAheadInATaggedState) {
  Start();
  // Walking its first leg, towards +X.
  ASSERT_TRUE(RunUntil([&] { return watch.Count("patrol") == 1; }, 5));
  Run(1);
  engine::Animator* anim = monster->animController.get();
  ASSERT_NE(anim, nullptr);
  ASSERT_TRUE(anim->GetCurrentStateInfo(0).IsName("Walk"));
  const Vec3 steering = monster->navAgent()->desiredVelocity();
  // These checks keep the table meaningful: with no steering there is no angle to compare, and
  // with a zero displacement the rows that should move could not be told from those that should
  // not.
  ASSERT_GT(glm::length(steering), 0.5f);
  const Vec3 delta = anim->deltaPosition();
  ASSERT_GT(glm::length(delta), 0.0f);
  // Yaw 0 faces +Z, hence atan2 of x over z.
  const float yaw = glm::degrees(std::atan2(steering.x, steering.z));
  // The displacement grows with the agent's speed but is multiplied by at least 1 and at most 10.
  const float scale = std::clamp(monster->fuerzaAnim * monster->navAgent()->speed, 1.0f, 10.0f);
  struct Case {
    float offset;  // degrees between the monster's forward and the agent's steering
    bool useRoot;
    const char* state;
    bool moves;
  };
  // An offset of 25 degrees to either side still moves and 35 does not, so the limit lies between
  // them. Idle counts as a state that may move, Attack does not, and useRoot switches everything
  // off.
  const Case cases[] = {
      {0, true, "Walk", true},   {25, true, "Walk", true},   {-25, true, "Walk", true},
      {35, true, "Walk", false}, {-90, true, "Walk", false}, {180, true, "Walk", false},
      {0, false, "Walk", false}, {0, true, "Idle", true},    {0, true, "Attack", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.offset));
    monster->transform().SetEulerAngles({0, yaw + c.offset, 0});
    monster->useRoot = c.useRoot;
    anim->Play(c.state);
    const Vec3 before = monster->transform().position();
    // No frame runs inside the loop, so the animator's displacement and the agent's steering stay
    // as they were and the rows differ just in facing, useRoot and state.
    monster->OnRootMotion();
    const Vec3 moved = monster->transform().position() - before;
    const Vec3 expected = c.moves ? delta * scale : Vec3(0);
    EXPECT_NEAR(glm::distance(moved, expected), 0, 1e-5f);
  }
}

TEST_F(VorraxTest, TheChaseMusicIsHeardByTheChasedPlayerAndRestartsWithinTheWindow) {
  Start();
  auto* sound = ctx.world().CreateObject("ChaseMusic")->AddComponent<ChaseSound>();
  int starts = 0, restarts = 0, stops = 0;
  sound->startSound.AddListener([&] { ++starts; });
  sound->restartSound.AddListener([&] { ++restarts; });
  sound->stopSound.AddListener([&] { ++stops; });
  // In single-player the local player goes by this name, so a chase of any other name must stay
  // silent here.
  const std::string me(ManageGame::kOfflineName);
  sound->StartSound("someone else");
  EXPECT_FALSE(sound->isPlaySound);
  sound->StartSound(me);
  sound->StartSound(me);
  EXPECT_EQ(starts, 1) << "a second start while playing";
  sound->StopSound();
  sound->StopSound();
  EXPECT_EQ(stops, 1);
  // After 5 s of silence the same player's chase resumes the music; after 10.5 s it begins anew,
  // so the window closes somewhere between the two.
  Run(5);
  sound->StartSound(me);
  EXPECT_EQ(restarts, 1);
  sound->StopSound();
  Run(5);
  sound->StartSound({});  // a train chase: everybody hears it from the start
  EXPECT_EQ(starts, 2);
  sound->StopSound();
  Run(10.5f);
  sound->StartSound(me);
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(restarts, 1);
}

TEST_F(VorraxTest, TheChaseMusicDucksItsSoundsQuicklyAndBringsThemBackSlowly) {
  Start();
  SetVolume* ambience = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    engine::Object* o = ctx.world().CreateObject("Ambience");
    auto* source = o->AddComponent<engine::AudioSource>();
    // The source has its 0.6 before SetVolume joins it; this is the level the end of the test
    // expects back.
    source->volume = 0.6f;
    ambience = o->AddComponent<SetVolume>();
  }
  auto* source = ambience->GetComponent<engine::AudioSource>();
  auto* sound = ctx.world().CreateObject("ChaseMusic")->AddComponent<ChaseSound>();
  sound->ModifierVolumen = {ambience, {}};  // an empty entry is skipped
  sound->StartSound({});
  // The fade is linear: halfway through, 0.6 has dropped to 0.3. The extra 0.1 s further on
  // carries the run safely past the end of the fade.
  Run(ChaseSound::kDuckSeconds / 2);
  EXPECT_NEAR(source->volume, 0.3f, 0.02f);
  Run(ChaseSound::kDuckSeconds / 2 + 0.1f);
  EXPECT_EQ(source->volume, 0);
  sound->StopSound();
  Run(ChaseSound::kRestoreSeconds / 2);
  EXPECT_NEAR(source->volume, 0.3f, 0.02f);
  Run(ChaseSound::kRestoreSeconds / 2 + 0.1f);
  EXPECT_FLOAT_EQ(source->volume, 0.6f);
  EXPECT_EQ(ambience->modifierValue, 1);
}

TEST_F(VorraxTest, TheChaseStartsAndStopsItsMusicAndSequences) {
  Start();
  auto* sound = ctx.world().CreateObject("ChaseMusic")->AddComponent<ChaseSound>();
  // The music is attached after the first frame, so the monster has to look it up when a chase
  // starts and stops.
  monster->chaseSound = sound;
  ChaseToFirstStrike();
  EXPECT_TRUE(sound->isPlaySound);
  Put(kFarAway);
  Frames(2);
  EXPECT_FALSE(sound->isPlaySound);
  EXPECT_EQ(startRuns, 1);
  EXPECT_EQ(stopRuns, 1);
}

}  // namespace
}  // namespace cumbre::test
