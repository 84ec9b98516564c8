// Non-player characters in single-player, on the arena's real navmesh and physics: the state
// framework (the holding state, refusals, re-entry), walking along navigation paths and the
// patrol ring, each state's entry and exit, the sight test against real colliders, the
// alignment mover, and the greeting of a player who comes near.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "creatures/AIMultiplayer.h"
#include "creatures/Give.h"
#include "creatures/Idle.h"
#include "creatures/NavMeshController.h"
#include "creatures/Patrol.h"
#include "creatures/SetPositionNpc.h"
#include "creatures/Talk.h"
#include "creatures/Vision.h"
#include "creatures/WayPoints.h"
#include "creatures/WaypointIds.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/net/RoomTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/creatures/NpcScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using States = std::vector<std::string>;

// Distance on the floor plane; height is dropped, so a small offset between a character's origin
// and the navmesh does not count.
float Flat(Vec3 a, Vec3 b) {
  return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

class NpcTest : public NpcArena {
 public:
  // Stops the walker in its alert state (no behaviour of its own), facing +z.
  void HoldWalker() {
    walker->SetState(Id(*walker, "alert"), false);
    // Facing +z makes the axes easy to read in the tests that follow: ahead is +z, right is +x.
    walker->transform().SetRotation(engine::kIdentity);
  }
  // The animator's integer that selects the body action; the tests below expect 3 in scare and 4
  // in talk.
  int Accion(const AIController& npc) const { return npc.anim->GetInt("accion"); }
};

TEST_F(NpcTest, StartsInItsFirstStateThroughTheHoldingState) {
  Load();
  EXPECT_EQ(StateOf(*walker), "idle");
  // Load has already played one frame, and both entries fit in it: the change to idle passes
  // through wait without lasting there.
  EXPECT_EQ(watch.Entered("Walker"), (States{"wait", "idle"}));
  EXPECT_EQ(walker->SelectedState.get(), walker->FindStateNamed("idle"));
  // Only the current state's component runs.
  for (const auto& state : walker->states) {
    EXPECT_EQ(state->enabled(), state.get() == walker->actualState.get()) << state->nameState;
  }
}

TEST_F(NpcTest, RefusesAnUnknownStateAndTheCurrentOne) {
  Load();
  // A refused change must leave no journal record, so the count taken here has to stand after both
  // refusals.
  const size_t before = watch.records.size();
  walker->SetState(42, false);
  EXPECT_TRUE(log.Contains("this state does not exist 42"));
  walker->SetState(Id(*walker, "idle"), false);
  EXPECT_TRUE(log.Contains("ya estamos ejecutando este estado"));
  EXPECT_EQ(watch.records.size(), before);
  EXPECT_EQ(StateOf(*walker), "idle");
}

TEST_F(NpcTest, GetStateTakesTheFirstStateMatchingTheIdOrTheName) {
  Load();
  // "idle" (id 1) comes first in the list: a name match there beats the id match of "patrol".
  EXPECT_EQ(walker->GetState(2, "idle")->nameState, "idle");
  // No state bears the name "none", so only the id can match: 2 is patrol. With 9 neither matches,
  // and the answer is null with a log line.
  EXPECT_EQ(walker->GetState(2, "none")->nameState, "patrol");
  EXPECT_EQ(walker->GetState(9, "none"), nullptr);
  EXPECT_TRUE(log.Contains("this state does not exist 9"));
}

TEST_F(NpcTest, WithoutAHoldingStateAChangeGoesStraightThrough) {
  Load();
  // Takes out wait (id 0), the holding state that changes otherwise pass through.
  std::erase_if(shy->states, [](const auto& s) { return s->idState == 0; });
  shy->SetState(Id(*shy, "scare"), false);
  EXPECT_EQ(StateOf(*shy), "scare");
  // The first two entries date from Load, when wait was still in the list. The empty name is the
  // record of the step where wait would have been: the character is in no state for that moment,
  // then enters scare.
  EXPECT_EQ(watch.Entered("Shy"), (States{"wait", "idle", "", "scare"}));
}

TEST_F(NpcTest, RestsThenPatrolsTheRingAndRestsAtEachWaypoint) {
  Load();
  // One round is four entries (wait, idle, wait, patrol), so eight entries end at the start of the
  // second walk.
  ASSERT_TRUE(RunUntil([&] { return watch.Entered("Walker").size() >= 8; }, 20));
  EXPECT_EQ(watch.Entered("Walker"),
            (States{"wait", "idle", "wait", "patrol", "wait", "idle", "wait", "patrol"}));
  // The first walk took waypoint 1, so the second heads for waypoint 2.
  EXPECT_EQ(walker->SelectedWaypoint->idPoint, 2);
  // The first walk ended at WaypointA, within its stopping distance.
  ASSERT_TRUE(RunUntil([&] { return StateOf(*walker) == "idle"; }, 20));
  // The point (-2, 0, 4) is WaypointB, the goal of the walk that has just ended. The extra 0.2 m
  // allows for where the agent stands when the stop is noticed.
  EXPECT_LT(Flat(walker->transform().position(), {-2, 0, 4}), Patrol::kStopDistance + 0.2f);
  // The unavailable waypoint off the floor is never chosen.
  RunUntil([&] { return watch.Entered("Walker").size() >= 16; }, 30);
  // Index 1 is WaypointB, the last chosen when the walks go A, B, A, B.
  EXPECT_EQ(walker->waypoints->actualwapoint, 1);
  // Waypoint 3 has no path to it, so choosing it would have left this message in the log.
  EXPECT_FALSE(log.Contains("no hay camino"));
}

TEST_F(NpcTest, PatrolWithoutAWaypointStandsAndWithoutAPathRests) {
  Load();
  const Vec3 start = walker->transform().position();
  // Patrol is forced before any rest has ended, so no waypoint has been selected yet. The state is
  // kept and the character stands still.
  walker->SetState(Id(*walker, "patrol"), false);
  Run(1);
  EXPECT_EQ(StateOf(*walker), "patrol");
  EXPECT_LT(Flat(walker->transform().position(), start), 0.01f);

  // SetState refuses the state already running, so patrol has to be left before it can be entered
  // again with a waypoint.
  walker->SetState(Id(*walker, "alert"), false);
  // Waypoint 3 lies at z 60, while the 40 m floor ends at z 20.
  walker->SetWaypoint(3);
  walker->SetState(Id(*walker, "patrol"), false);
  // No frame runs between the call and this check: patrol finds no path on entry and moves to idle
  // within the same SetState.
  EXPECT_EQ(StateOf(*walker), "idle") << "the waypoint off the floor has no path";
  EXPECT_TRUE(watch.EnteredInOrder("Walker", {"patrol", "wait", "idle"}));
  walker->SetWaypoint(7);
  EXPECT_TRUE(log.Contains("error no existe este waypoint con id: 7"));
}

TEST_F(NpcTest, PatrolEnteredAgainWithoutAWaypointDoesNotWalkTheOldOne) {
  Load();
  ASSERT_TRUE(RunUntil([&] { return StateOf(*walker) == "patrol"; }, 3));
  // Half a second of walking gives the agent a real path, which is what could wrongly survive into
  // the next entry.
  Run(0.5f);
  walker->SetState(Id(*walker, "alert"), false);
  // Clears the selection behind the state's back; patrol must then drop the old destination on
  // entry instead of resuming it.
  walker->SelectedWaypoint.reset();
  walker->SetState(Id(*walker, "patrol"), false);
  const Vec3 stood = walker->transform().position();
  Run(1);
  EXPECT_EQ(StateOf(*walker), "patrol");
  EXPECT_LT(Flat(walker->transform().position(), stood), 0.01f);
}

// Each state entered from alert and left again: what its entry sets and where it goes.
TEST_F(NpcTest, EachStateEntersAndLeaves) {
  // One table row per entry. `npc` and `before` are functions because the table is built before
  // Load, when the character pointers are still null; they are read only once the loop runs.
  struct Case {
    const char* name;
    std::function<AIController*(NpcTest&)> npc;
    const char* state;
    std::function<void(NpcTest&)> before;
    const char* after;  // the state after a second
    const char* logged;
  };
  auto onWalker = [](NpcTest& t) { return t.walker; };
  auto onGreeter = [](NpcTest& t) { return t.greeter; };
  auto onShy = [](NpcTest& t) { return t.shy; };
  auto none = [](NpcTest&) {};
  // Where a target is set, the state must outlast the one second played: talking takes 2 s and
  // giving 1.5 s. Without a target, talk, give and scare fall back to idle and log why.
  const Case cases[] = {
      {"TalkWithNobody", onGreeter, "talk", none, "idle", "no hay con quien hablar"},
      {"GiveToNobody", onGreeter, "give", none, "idle", "no hay a quien dar el objeto"},
      {"TalkToThePlayer", onGreeter, "talk",
       [](NpcTest& t) {
         t.greeter->FindStateNamed("talk")->object().GetComponent<Talk>()->SetTargetToTalk(
             &t.player->transform());
       },
       "talk", ""},
      {"GiveToThePlayer", onGreeter, "give",
       [](NpcTest& t) {
         t.greeter->FindStateNamed("give")->object().GetComponent<Give>()->SetTargetToGive(
             std::string(ManageGame::kOfflineName));
       },
       "give", ""},
      {"ScaredOfNobody", onShy, "scare", none, "idle", "se fue el bicho que nos asustaba"},
      {"Alert", onWalker, "alert", none, "alert", ""},
      {"RestForEver", onGreeter, "idle", none, "idle", ""},
      {"WaitForAMasterChange", onWalker, "wait",
       [](NpcTest& t) { t.walker->masterClientSwitch = true; }, "idle",
       "no hay objetivo para charlar"},
  };
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AIController* npc = c.npc(*this);
    // Starts from alert, or from wait for a character that has no alert (Id gives -1 for a missing
    // state). Cases share one scene, so this also undoes where the previous case ended.
    npc->SetState(Id(*npc, "alert") >= 0 ? Id(*npc, "alert") : Id(*npc, "wait"), false);
    // A made-up owner, so that an entry which gives control back is seen to clear it.
    npc->owner = "someone";
    c.before(*this);
    // Cleared after the preparation, so that the expected message can only come from the entry
    // under test or the second after it.
    log.Clear();
    // For the alert row the character is already there, and a second SetState would only be
    // refused.
    if (StateOf(*npc) != c.state) npc->SetState(Id(*npc, c.state), false);
    Run(1);
    EXPECT_EQ(StateOf(*npc), c.after);
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    // Every entry but alert's and wait's gives control back to the master client.
    if (std::string(c.state) != "alert" && std::string(c.state) != "wait") {
      EXPECT_TRUE(npc->owner.empty());
    }
    for (const auto& state : npc->states) {
      if (state->nameState == "alert") continue;  // alert keeps no flag of its own
      EXPECT_EQ(state->enabled(), state.get() == npc->actualState.get()) << state->nameState;
    }
  }
  // The wait state used up the flag; left set, it would end the next hold at once.
  EXPECT_FALSE(this->walker->masterClientSwitch);
}

TEST_F(NpcTest, TalkAndGiveFaceThePlayerAndRestOnceThePlayerIsGone) {
  Load();
  Talk* talk = greeter->FindStateNamed("talk")->object().GetComponent<Talk>();
  // A bare object with a transform is enough as a target; it need not be a player.
  engine::Object* visitor = ctx.world().CreateObject("Visitor");
  visitor->transform().SetPosition({12, 0, 0});
  talk->SetTargetToTalk(&visitor->transform());
  // Id 3 is talk. The target is set first, because talk looks for it on entry and goes back to
  // idle without one.
  greeter->SetState(3, false);
  Run(1.5f);  // within the greeting's talk time
  EXPECT_EQ(Accion(*greeter), 4);
  // The visitor is 4 m along +x from the greeter at (8, 0, 0), so facing it means facing +x; 0.95
  // allows about 18 degrees.
  EXPECT_GT(glm::dot(greeter->transform().forward(), Vec3(1, 0, 0)), 0.95f);
  // Destroying the target in the middle of the talk must end it: the reference reads as empty, and
  // the state returns to idle instead of waiting out its time.
  ctx.world().Destroy(visitor);
  Run(0.5f);
  EXPECT_EQ(StateOf(*greeter), "idle");
  EXPECT_TRUE(log.Contains("no hay objetivo para charlar"));
  EXPECT_FALSE(talk->targetToTalk);
}

TEST_F(NpcTest, IdleRestsForEverOrRestartsItsTimerWithoutAPatrol) {
  Load();
  // Five seconds bring no further entry for the greeter, whose rest has no end.
  Run(5);
  EXPECT_EQ(watch.Entered("Greeter"), (States{"wait", "idle"}));
  Idle* idle = shy->FindStateNamed("idle")->object().GetComponent<Idle>();
  // The new length takes effect when idle is next entered, which is why the shy one is sent to
  // scare and back.
  idle->timeIdle = 0.5f;
  shy->SetState(Id(*shy, "scare"), false);
  Run(0.5f);  // nobody in sight: back to resting
  ASSERT_EQ(StateOf(*shy), "idle");
  // Two seconds are four times the rest, so the timer has run out more than once.
  Run(2);
  EXPECT_EQ(StateOf(*shy), "idle");
  // timeIdleCheck is the clock time at which the rest ends. Being in the future again shows that
  // the timer was restarted after it ran out, since there was no patrol to go to.
  EXPECT_GT(idle->timeIdleCheck, ctx.clock().time());
  EXPECT_TRUE(log.Contains("vamos a pasar al estado patrol"));
}

TEST_F(NpcTest, TheGreeterTalksToAndGivesToThePlayerWhoComesNear) {
  Load();
  // This is 1.5 m from the greeter, inside the 2 m at which it greets. The give state follows
  // after 2 s of talk, well within the 5 s allowed.
  Put({8, 0, -1.5f});
  ASSERT_TRUE(RunUntil([&] { return StateOf(*greeter) == "give"; }, 5));
  EXPECT_TRUE(log.Contains("hemos detectado a un jugador"));
  // Only the horizontal direction is compared, because the character turns about the vertical and
  // cannot look up or down at the player.
  const Vec3 toPlayer = player->transform().position() - greeter->transform().position();
  EXPECT_GT(
      glm::dot(greeter->transform().forward(), glm::normalize(Vec3(toPlayer.x, 0, toPlayer.z))),
      0.9f);
  ASSERT_TRUE(RunUntil([&] { return StateOf(*greeter) == "idle"; }, 3));
  EXPECT_TRUE(
      watch.EnteredInOrder("Greeter", {"idle", "wait", "talk", "wait", "give", "wait", "idle"}));
  // Staying near greets nobody twice.
  Run(4);
  EXPECT_EQ(StateOf(*greeter), "idle");
}

TEST_F(NpcTest, TheShyOneIsScaredWhileThePlayerIsInSight) {
  Load();
  // The point is 2.5 m from the shy one at (0, 0, 8), so inside both its trigger and its 5 m of
  // sight.
  Put({-1.5f, 0, 6});
  ASSERT_TRUE(RunUntil([&] { return StateOf(*shy) == "scare"; }, 2))
      << ::testing::PrintToString(watch.Entered("Shy"));
  EXPECT_EQ(Accion(*shy), 3);
  Run(1);
  EXPECT_EQ(StateOf(*shy), "scare");
  // Twelve metres away is out of sight, and losing sight is what ends the fright.
  Put({-12, 0, 8});
  ASSERT_TRUE(RunUntil([&] { return StateOf(*shy) == "idle"; }, 2));
  EXPECT_TRUE(log.Contains("se fue el bicho que nos asustaba"));
}

// The sight test on a stand-in opponent: a box tagged "Player" on the "Player" layer.
TEST_F(NpcTest, VisionSeesByDistanceHeightAndLineOfSight) {
  struct Case {
    const char* name;
    Vec3 at;
    bool visible;
  };
  // The eye is at height 1.5 with limits -1.5 and +1, so heights from 0 to 2.5 can be seen: 3.2
  // and -0.3 fall outside. The box at x 4.5 is within the 5 m reach, but the screen at x 3 cuts
  // the line. Facing does not matter: the one behind is seen too.
  const Case cases[] = {
      {"InFrontWithinReach", {-2, 1, 8}, true}, {"BehindWithinReach", {0, 1, 5}, true},
      {"BeyondTheDistance", {-6, 1, 8}, false}, {"BehindTheScreen", {4.5f, 1, 8}, false},
      {"AboveTheEyes", {-1, 3.2f, 8}, false},   {"BelowTheWindow", {-2, -0.3f, 10}, false},
  };
  Load();
  // Moves the real player out of reach, leaving the box as the only opponent to find.
  Put({0, 0, -15});
  // An eye of its own where the shy one stands, so that no state looks meanwhile.
  engine::Object* eye = ctx.world().CreateObject("Eye");
  eye->transform().SetPosition(shy->transform().position());
  Vision* vision = eye->AddComponent<Vision>();
  // The shy one's settings are copied, so the distances and heights in the table hold for this eye
  // as well.
  const Vision& shyEye = *shy->vision;
  vision->OpponentLayer = shyEye.OpponentLayer;
  vision->LayersToHit = shyEye.LayersToHit;
  vision->TagsOpponent = shyEye.TagsOpponent;
  vision->centerSphere = shyEye.centerSphere;
  vision->Distance = shyEye.Distance;
  vision->HeightRayOrigin = shyEye.HeightRayOrigin;
  vision->limitDown = shyEye.limitDown;
  vision->limitUp = shyEye.limitUp;
  engine::Object* dummy = ctx.world().CreateObject("Dummy");
  dummy->SetTag("Player");
  dummy->SetLayer(8);
  dummy->AddComponent<engine::BoxCollider>()->size = Vec3(0.4f, 0.4f, 0.4f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dummy->transform().SetPosition(c.at);
    // Carries the moved box over to the physics world before the next query, which could otherwise
    // still find it at its former place.
    engine::PhysicsWorld::Of(ctx).SyncTransforms();
    Run(0.25f);  // past the last result's validity
    bool visible = false;
    engine::Object* opponent = nullptr;
    vision->VisionCheck(visible, opponent);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(opponent, c.visible ? dummy : nullptr);
    // Within DelayTime the result is kept, with no opponent named.
    dummy->transform().SetPosition({0, 1, -10});
    engine::PhysicsWorld::Of(ctx).SyncTransforms();
    vision->VisionCheck(visible, opponent);
    // The box is now 18 m away, so a fresh look would find nothing; a true here can only be the
    // kept result. Callers must therefore not expect an opponent with every positive answer.
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(opponent, nullptr);
  }
}

TEST_F(NpcTest, VisionSkipsTheCharactersOwnColliders) {
  Load();
  Put({0, 0, -15});
  engine::Object* body = ctx.world().CreateObject("Body");
  body->SetTag("Player");
  body->SetLayer(8);
  body->transform().SetParent(&shy->transform(), false);
  // In front of the eye, within reach and at a height that can be seen, with the right tag and
  // layer: only being a child of the shy one rules it out.
  body->transform().SetLocalPosition({0, 1, 0.6f});
  body->AddComponent<engine::BoxCollider>()->size = Vec3(0.4f, 0.4f, 0.4f);
  engine::PhysicsWorld::Of(ctx).SyncTransforms();
  Run(0.25f);
  // Starts as true so that the check has to write the false itself.
  bool visible = true;
  engine::Object* opponent = nullptr;
  shy->vision->VisionCheck(visible, opponent);
  EXPECT_FALSE(visible);
}

// MoveTo, one frame at a time, with the walker held still in alert and facing +z.
TEST_F(NpcTest, MoveToWalksTurnsArrivesOrRefuses) {
  // One call of MoveTo per row. The return value says whether the character is walking, `arrived`
  // whether it is close enough; both are false while it turns on the spot or has no path.
  struct Case {
    const char* name;
    Vec3 offset;  // of the location from the walker
    const char* direction;
    float stopDistance;
    bool systemRoot;
    bool moving;
    bool arrived;
    Vec3 step;  // expected displacement over the frame, per unit of speed × dt
  };
  // With root motion the call reports walking but shifts nothing, as the animation does the
  // moving. A target behind is first turned to. A stop distance of 0.1 is raised to the agent's
  // radius, so 0.42 m already counts as arrived. Back, left and right move relative to the facing,
  // not along the path.
  const Case cases[] = {
      {"Ahead", {0, 0, 6}, "front", 1, false, true, false, {0, 0, 1}},
      {"AheadOnRootMotion", {0, 0, 6}, "front", 1, true, true, false, {0, 0, 0}},
      {"BehindTurnsInPlace", {0, 0, -6}, "front", 1, false, false, false, {0, 0, 0}},
      {"WithinTheStopDistance", {0, 0, 0.8f}, "front", 1, false, false, true, {0, 0, 0}},
      {"BelowTheRadiusTakesTheRadius", {0, 0, 0.42f}, "front", 0.1f, false, false, true, {0, 0, 0}},
      {"Back", {0, 0, 6}, "back", 1, false, true, false, {0, 0, -1}},
      {"Left", {0, 0, 6}, "left", 1, false, true, false, {-1, 0, 0}},
      {"Right", {0, 0, 6}, "right", 1, false, true, false, {1, 0, 0}},
      {"OffTheFloor", {0, 0, 60}, "front", 1, false, false, false, {0, 0, 0}},
  };
  Load();
  HoldWalker();
  Frames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turned back for each row, since the expected steps assume +z and the row with the target
    // behind turns the walker.
    walker->transform().SetRotation(engine::kIdentity);
    walker->useSystemRoot = c.systemRoot;
    log.Clear();
    const Vec3 from = walker->transform().position();
    // Starts as true, so a row expecting false shows that MoveTo writes it.
    bool arrived = true;
    const float speed = 1.5f;
    const bool moving =
        walker->MoveTo(from + c.offset, arrived, speed, 6, c.stopDistance, c.direction);
    EXPECT_EQ(moving, c.moving);
    EXPECT_EQ(arrived, c.arrived);
    const Vec3 moved = walker->transform().position() - from;
    // At 1.5 m/s and 60 frames a second a full step is 0.025 m, far above the tolerance of 0.001.
    const Vec3 expected = c.step * speed * ctx.clock().deltaTime();
    EXPECT_NEAR(moved.x, expected.x, 1e-3f);
    EXPECT_NEAR(moved.z, expected.z, 1e-3f);
    EXPECT_EQ(log.Contains("no hay camino"), std::string(c.name) == "OffTheFloor");
    Frames(1);
  }
}

// The walk animation's root motion (1 m/s ahead) moves the agent only when the character uses
// it and a state allows it now, scaled by fuerzaRootPosition.
TEST_F(NpcTest, RootMotionMovesTheCharacterWhenUsedAndAllowed) {
  // Both switches must be on for the animation to move the character: useSystemRoot is the
  // character's own setting, useRoot the permission of the moment.
  struct Case {
    const char* name;
    bool useSystemRoot;
    bool useRoot;
    float fuerza;
    float metres;  // over a second of walking
  };
  const Case cases[] = {
      {"UsedAndAllowed", true, true, 1, 1},
      {"Scaled", true, true, 0.5f, 0.5f},
      {"NotAllowedNow", true, false, 1, 0},
      {"NotUsed", false, true, 1, 0},
  };
  Load();
  HoldWalker();
  // Drives the animator into the walk; the rows measure only once layer 0 has reached a state
  // tagged as locomotion.
  walker->anim->SetFloat("locomotion", 1);
  // Up from the seat, into the walk.
  ASSERT_TRUE(
      RunUntil([&] { return walker->anim->GetCurrentStateInfo(0).IsTag("locomotion"); }, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the same spot and heading, so the distance covered shows up on z alone.
    walker->transform().SetPosition({-6, 0, -6});
    walker->transform().SetRotation(engine::kIdentity);
    walker->useSystemRoot = c.useSystemRoot;
    walker->useRoot = c.useRoot;
    walker->fuerzaRootPosition = c.fuerza;
    // One frame goes by under the new settings before the starting point is read, which keeps the
    // jump out of the measurement.
    Frames(1);
    const Vec3 from = walker->transform().position();
    Run(1);
    // One second at 1 m/s times fuerza: 0.5 gives half a metre.
    EXPECT_NEAR(walker->transform().position().z - from.z, c.metres, 0.05f);
    EXPECT_NEAR(walker->transform().position().x, from.x, 0.01f);
  }
}

TEST_F(NpcTest, RotateToTurnsAboutTheVerticalAndReadsTheBearing) {
  Load();
  HoldWalker();
  Frames(1);
  float angle = 0;
  const Vec3 at = walker->transform().position();
  // The target is straight to the right, at 90 degrees, and 3 m higher. One call turns only part
  // of the way, so the angle read back is still positive but below 90.
  walker->RotateTo(at + Vec3(5, 3, 0), 2, angle);
  EXPECT_GT(angle, 0) << "to the right is positive";
  EXPECT_LT(angle, 90);
  const Vec3 euler = walker->transform().eulerAngles();
  // No pitch or roll: the target's extra height must not tilt the character.
  EXPECT_NEAR(std::fmod(euler.x + 360, 360), 0, 0.01f);
  EXPECT_NEAR(std::fmod(euler.z + 360, 360), 0, 0.01f);
  EXPECT_GT(euler.y, 0);
  const engine::Quat before = walker->transform().rotation();
  // A target at the character's own position has no direction; the angle is set to 0 and the
  // rotation left exactly as it was.
  walker->RotateTo(at, 2, angle);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(walker->transform().rotation(), before);
}

TEST_F(NpcTest, FixPointNavMeshSnapsWithinTheLargestRadiusOnly) {
  Load();
  NavMeshController* nav = walker->navMeshController.get();
  engine::Object* point = ctx.world().CreateObject("Point");
  point->transform().SetPosition({0, 2.5f, 0});
  // The point hangs 2.5 m above the floor, within the search. The snapped position is returned and
  // also written to the transform.
  const Vec3 snapped = nav->FixPointNavMesh(point->transform(), 5);
  EXPECT_LT(std::abs(snapped.y), 0.3f);
  EXPECT_EQ(point->transform().position(), snapped);
  // Ten metres past the floor's edge, beyond the search: the position comes back unchanged and the
  // transform is not touched.
  point->transform().SetPosition({0, 0, 30});
  EXPECT_EQ(nav->FixPointNavMesh(point->transform(), 5), Vec3(0, 0, 30));
  EXPECT_EQ(point->transform().position(), Vec3(0, 0, 30));
  engine::NavPath path;
  // Infinite or undefined coordinates are refused before they can count as a destination.
  EXPECT_FALSE(nav->IsPathAvailable({0, 0, INFINITY}, path));
  EXPECT_FALSE(nav->IsPathAvailable({0, NAN, 0}, path));
  EXPECT_TRUE(nav->IsPathAvailable({5, 0, 5}, path));
}

TEST_F(NpcTest, SetDestinationWithoutATargetDoesNothing) {
  Load();
  engine::NavAgent* agent = walker->agent.get();
  NavMeshController* nav = walker->navMeshController.get();
  // A null target is logged and ignored, and the agent gets no path.
  nav->SetDestination(nullptr);
  EXPECT_TRUE(log.Contains("no hay objetivo"));
  EXPECT_FALSE(agent->hasPath());
  engine::Object* goal = ctx.world().CreateObject("Goal");
  goal->transform().SetPosition({-6, 0, 10});
  // At least one second must pass between two updates of the destination; calls in between are
  // dropped, even when the target has moved.
  nav->TimePath = 1;
  nav->SetDestination(&goal->transform());
  EXPECT_NEAR(agent->destination().z, 10, 0.2f);
  goal->transform().SetPosition({-6, 0, -10});
  nav->SetDestination(&goal->transform());
  EXPECT_NEAR(agent->destination().z, 10, 0.2f) << "within TimePath of the last update";
  Run(1.1f);
  // After 1.1 s the same call goes through and picks up the goal's new place.
  nav->SetDestination(&goal->transform());
  EXPECT_NEAR(agent->destination().z, -10, 0.2f);
}

TEST_F(NpcTest, WaypointRingsPickInTurnAtRandomOrById) {
  Load();
  WayPoints ring;
  // The middle waypoint is unavailable, so the ring gives 1, 3 and then wraps to 1.
  ring.wayPoints = {Waypoint{{}, true, 1}, Waypoint{{}, false, 2}, Waypoint{{}, true, 3}};
  EXPECT_EQ(ring.GetWaypoint()->idPoint, 1);
  EXPECT_EQ(ring.GetWaypoint()->idPoint, 3);
  EXPECT_EQ(ring.GetWaypoint()->idPoint, 1);
  // The id -1 stands for no waypoint and gives null.
  EXPECT_EQ(ring.GetWaypointById(-1), nullptr);
  EXPECT_EQ(ring.GetWaypointById(2)->idPoint, 2);
  EXPECT_EQ(ring.actualwapoint, 1);
  // Asking by id ignores availability and changes it: waypoint 2 began as unavailable and is
  // available after the lookup, with the ring standing at its index, 1.
  EXPECT_TRUE(ring.wayPoints[1].disponible);
  ring.wayPoints = {Waypoint{}};
  EXPECT_EQ(ring.GetWaypoint(), nullptr);

  engine::Object* holder = ctx.world().CreateObject("Ring");
  Waypoints* ids = holder->AddComponent<Waypoints>();
  // The id 5 appears twice on purpose, to show which entry is taken when ids repeat.
  ids->waypoints = {Waypoint{{}, true, 5}, Waypoint{{}, true, 6}, Waypoint{{}, true, 5}};
  EXPECT_EQ(ids->GetIdWaypoint(false), 5);
  EXPECT_EQ(ids->GetIdWaypoint(false), 6);
  int last = ids->actualWaypoint;
  for (int i = 0; i < 20; ++i) {
    ids->GetIdWaypoint(true);
    // A random pick never repeats the entry just used. The index is compared, not the id, because
    // entries 0 and 2 share id 5 and may rightly follow each other.
    EXPECT_NE(ids->actualWaypoint, last);
    last = ids->actualWaypoint;
  }
  // Values no waypoint would give, so that the write on a failed lookup can be seen: an unknown id
  // returns null and sets the stop distance to 0.
  float stop = -1, speed = -1;
  ids->waypoints[0].disponible = false;
  ids->waypoints[2].disponible = false;
  ids->SetPointAvailable(5);
  EXPECT_TRUE(ids->waypoints[0].disponible);
  EXPECT_FALSE(ids->waypoints[2].disponible) << "only the first match";
  EXPECT_EQ(ids->GetWaypointById(stop, speed, 9), nullptr);
  EXPECT_EQ(stop, 0);
  ids->waypoints = {Waypoint{}};
  // One waypoint makes no ring: the id is -1 and the log asks for more.
  EXPECT_EQ(ids->GetIdWaypoint(false), -1);
  EXPECT_TRUE(log.Contains("please asign two waypoints or more"));
}

TEST_F(NpcTest, TheAlignmentReachesItsSeatOrGivesUpAfterTwoSeconds) {
  Load();
  HoldWalker();
  SetPositionNpc* mover = walker->setPositionNpc.get();
  EXPECT_FALSE(mover->enabled()) << "without parameters it disables itself";
  engine::Transform& self = walker->transform();
  const Vec3 start = self.position();
  // speedPos 2.5 reaches the end in 0.4 s; a swap with speedRot (0.1) would not.
  mover->SetParameterAndStart(ParametrosPosNpc(
      typeMove::transform, &self, start, start + Vec3(1, 0, 0), 0.1f, 2.5f, true, false, {0, 270}));
  ASSERT_TRUE(RunUntil([&] { return mover->IsReachPoint(); }, 1));
  // The clock has run since the context began, so its reading includes the frame played by Load.
  EXPECT_NEAR(ctx.clock().time(), 0.4f + 2 * kDt, 0.05f);
  EXPECT_NEAR(Flat(self.position(), start + Vec3(1, 0, 0)), 0, 0.05f);
  // The short way round: from 0 towards 270 is a turn to the left.
  EXPECT_GT(std::fmod(self.eulerAngles().y + 360, 360), 270);

  const float began = ctx.clock().time();
  // At a position speed of 0.01 the move would take 100 s, so only the two-second limit can end
  // it.
  mover->SetParameterAndStart(ParametrosPosNpc(typeMove::transform, &self, self.position(),
                                               self.position() + Vec3(0, 0, 5), 1, 0.01f, false,
                                               false, {0, 0}));
  // IsReachPoint is also true after giving up, so a caller cannot tell from it that the character
  // is really at its seat.
  ASSERT_TRUE(RunUntil([&] { return mover->IsReachPoint(); }, 3));
  EXPECT_NEAR(ctx.clock().time() - began, 2, 0.05f);
}

TEST_F(NpcTest, IdleAlignsTheCharacterOnItsSeatFromAnAnimation) {
  Load();
  Idle* idle = walker->FindStateNamed("idle")->object().GetComponent<Idle>();
  engine::Object* seat = ctx.world().CreateObject("Seat");
  seat->transform().SetPosition(walker->transform().position() + Vec3(0.5f, 0, 0));
  idle->point = engine::Ref<engine::Transform>(&seat->transform());
  // Called directly here in place of the animation; it starts the mover towards the point set on
  // the current idle state.
  walker->Posicionar();
  EXPECT_TRUE(log.Contains("posicionando por animacion"));
  ASSERT_TRUE(RunUntil([&] { return walker->setPositionNpc->IsReachPoint(); }, 1));
  EXPECT_LT(Flat(walker->transform().position(), seat->transform().position()), 0.05f);
  walker->SetState(Id(*walker, "alert"), false);
  // Leaving idle must switch the mover off, or it could go on pulling the character to the seat in
  // the next state.
  EXPECT_FALSE(walker->setPositionNpc->enabled());
}

}  // namespace
}  // namespace cumbre::test
