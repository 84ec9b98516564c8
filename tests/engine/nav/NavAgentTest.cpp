// Agents walking a baked mesh: arriving, stopping distances, pending paths, moving by hand.
#include <gtest/gtest.h>

#include "NavScenes.h"
#include "engine/core/Context.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"

namespace engine {
namespace {

using navtest::AddFloor;
using navtest::TempFolder;
using navtest::TestSettings;

// Walks NavAgent components over a baked mesh in a live Context, stepping at a fixed 1/60 s so
// that runs do not depend on the clock. The fixture bakes one floor with a wall before each test,
// Spawn puts an agent on it, and the tests set destinations and step the context by hand, with
// Advance or with RunUntilStill. The mesh belongs to the Navigation of the shared context, so a
// test that clears or rebuilds it changes the ground under agents already spawned.
constexpr float kDt = 1.0f / 60.0f;

class NavAgentTest : public testing::Test {
 protected:
  // A 30 × 30 floor with a wall 12 m wide across its middle (z in [-0.5, 0.5]).
  void SetUp() override {
    NavGeometry g;
    AddFloor(g, 30, 30);
    // Centre y 1 and height 2 stand the wall on the floor's top at y = 0. It covers x from -6 to 6
    // of a floor reaching from -15 to 15, so there is a way round both ends.
    g.AddBox(Mat4(1.0f), {0, 1, 0}, {12, 2, 1});
    nav().SetCacheFolder(folder.path());
    ASSERT_TRUE(nav().Build(g, TestSettings()).ok);
  }
  Navigation& nav() { return Navigation::Of(ctx); }
  NavAgent* Spawn(Vec3 at, const char* name = "agent") {
    Object* o = ctx.world().CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<NavAgent>();
  }
  // Steps until the agent stands still (or `seconds` run out).
  void RunUntilStill(NavAgent& agent, float seconds = 20) {
    // An agent that has just been given a path is also at rest, so one slow frame proves nothing:
    // ten in a row are needed, and a moving frame or a pending path resets the count. Running out
    // of time is not reported, so callers must check the position themselves.
    int still = 0;
    for (float t = 0; t < seconds && still < 10; t += kDt) {
      ctx.Step(kDt);
      still = glm::length(agent.velocity()) < 0.01f && !agent.pathPending() ? still + 1 : 0;
    }
  }

  // The scope refers to the context, so the context is declared first and, members being destroyed
  // in reverse order, goes last.
  Context ctx;
  ContextScope scope{ctx};
  TempFolder folder{"agent"};
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsAtTheStoppingDistance) {
  struct Case {
    float stoppingDistance;
  };
  for (Case c : {Case{0}, Case{1.5f}, Case{4}}) {
    NavAgent* agent = Spawn({2, 0, -8});
    agent->stoppingDistance = c.stoppingDistance;
    const Vec3 target(2, 0, 8);
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_FALSE(agent->pathPending());
    // The game's arrival rule: within the stopping distance, no path pending.
    bool crossed = false, arrived = false;
    for (float t = 0; t < 20 && !arrived; t += kDt) {
      ctx.Step(kDt);
      const Vec3 p = agent->transform().position();
      // Tests the wall's own footprint, without the agent's radius, and keeps any hit from any
      // frame.
      crossed |= std::abs(p.x) < 6 && std::abs(p.z) < 0.5f;
      arrived = agent->remainingDistance() <= c.stoppingDistance && !agent->pathPending();
    }
    ASSERT_TRUE(arrived) << "never arrived, " << agent->remainingDistance() << " m left";
    EXPECT_FALSE(crossed) << "walked through the wall";
    // Arrival is noticed on the first frame within the distance, when the agent may still be
    // braking, so the resting place is checked only once it stands.
    RunUntilStill(*agent);
    const Vec3 p = agent->transform().position();
    EXPECT_LE(agent->remainingDistance(), c.stoppingDistance);
    // With a stopping distance of 1.5 the agent must rest between 1.3 and 1.5 m from the end:
    // neither short of the ring nor far inside it.
    EXPECT_GE(agent->remainingDistance(), c.stoppingDistance - 0.2f);
    // The route's last 4 m are one straight leg beyond the wall, so here the straight-line
    // distance must agree with the distance along the path.
    EXPECT_NEAR(glm::distance(p, target), c.stoppingDistance, 0.2f);
    EXPECT_EQ(p, agent->nextPosition());
    EXPECT_TRUE(agent->hasPath());
    // The next case starts from the same place for the same target, so this agent must not be left
    // standing there.
    ctx.world().DestroyImmediate(&agent->object());
  }
}

TEST_F(NavAgentTest, RemainingDistanceWithoutAndWhilePendingAPath) {
  NavAgent* agent = Spawn({2, 0, -8});
  ctx.Step(kDt);
  // No path yet.
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->remainingDistance(), 0);

  // A search too long to finish at once stays pending, reading the straight-line distance.
  nav().SetImmediatePathBudget(1);
  const Vec3 target(2, 0, 8);
  ASSERT_TRUE(agent->SetDestination(target));
  EXPECT_TRUE(agent->pathPending());
  EXPECT_TRUE(agent->hasPath());
  // From z = -8 to z = 8 straight through the wall is 16 m.
  EXPECT_NEAR(agent->remainingDistance(), 16, 0.05f);

  int frames = 0;
  // The frame limit keeps a search that never finishes from hanging the test; the assertion after
  // the loop then fails.
  while (agent->pathPending() && frames < 30) {
    EXPECT_NEAR(agent->remainingDistance(), glm::distance(agent->nextPosition(), target), 0.05f);
    ctx.Step(kDt);
    ++frames;
  }
  ASSERT_FALSE(agent->pathPending());
  const float along = nav().CalculatePath(agent->nextPosition(), target).Length();
  EXPECT_NEAR(agent->remainingDistance(), along, 0.3f);
  // Even hugging the wall's end at x = 6, the way round is about 8.5 + 1 + 8.5 = 18 m, so 16.5
  // tells it from the straight 16.
  EXPECT_GT(agent->remainingDistance(), 16.5f);  // around the wall

  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0);
}

TEST_F(NavAgentTest, UnreachableDestinationWalksToTheNearestReachablePoint) {
  NavGeometry g;
  AddFloor(g, 10, 10);
  AddFloor(g, 4, 4, {0, 0, 10});
  // Replaces the fixture's mesh. The floor ends at z = 5 and the island starts at z = 8, leaving a
  // 3 m gap.
  ASSERT_TRUE(nav().Build(g, TestSettings()).ok);
  NavAgent* agent = Spawn({0, 0, -3});
  ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
  RunUntilStill(*agent);
  EXPECT_NEAR(agent->transform().position().z, 4.5f, 0.3f);
  // The distance is measured to the reachable end of the path, not to the requested point some 5.5
  // m further on.
  EXPECT_LE(agent->remainingDistance(), 0.05f);
}

TEST_F(NavAgentTest, StoppedAgentHaltsAndResumes) {
  NavAgent* agent = Spawn({-8, 0, -8});
  ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
  ctx.Advance(1, kDt);
  agent->SetStopped(true);
  // A second to brake comes before the position is noted; the following second must then show no
  // movement.
  ctx.Advance(1, kDt);
  const Vec3 held = agent->transform().position();
  ctx.Advance(1, kDt);
  EXPECT_LT(glm::distance(agent->transform().position(), held), 0.01f);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_GT(agent->remainingDistance(), 1);

  // Stopping kept the path, so no new SetDestination is needed to go on.
  agent->SetStopped(false);
  RunUntilStill(*agent);
  EXPECT_NEAR(agent->transform().position().x, 8, 0.1f);
}

TEST_F(NavAgentTest, VelocityAndDesiredVelocityFollowThePath) {
  NavAgent* agent = Spawn({-8, 0, -8});
  agent->speed = 2;
  ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
  // At 2 m/s the 16 m take over 8 s, so after 2 s the agent is at full speed and far from braking.
  ctx.Advance(2, kDt);
  EXPECT_NEAR(agent->velocity().x, 2, 0.05f);
  EXPECT_NEAR(agent->desiredVelocity().x, 2, 0.05f);
  // Turned towards where it walks.
  EXPECT_GT(agent->transform().forward().x, 0.99f);

  agent->SetVelocity(Vec3(0));
  EXPECT_EQ(agent->velocity(), Vec3(0));
  ctx.Step(kDt);
  // From rest, one step can add only acceleration × kDt of speed.
  EXPECT_NEAR(glm::length(agent->velocity()), agent->acceleration * kDt, 0.02f);
}

TEST_F(NavAgentTest, WithUpdatesOffTheObjectStaysAndTheSimulationMoves) {
  NavAgent* agent = Spawn({-8, 0, -8});
  agent->updatePosition = false;
  agent->updateRotation = false;
  const Quat rotation = agent->transform().rotation();
  ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
  ctx.Advance(1, kDt);
  EXPECT_EQ(agent->transform().position(), Vec3(-8, 0, -8));
  EXPECT_EQ(agent->transform().rotation(), rotation);
  EXPECT_GT(agent->nextPosition().x, -7);

  // Moves the simulated position alone; the object still stays where it was spawned.
  agent->SetNextPosition({-3, 0, -3});
  EXPECT_NEAR(agent->nextPosition().x, -3, 0.01f);
  EXPECT_NEAR(agent->nextPosition().z, -3, 0.01f);
  EXPECT_EQ(agent->transform().position(), Vec3(-8, 0, -8));
}

TEST_F(NavAgentTest, MoveSlidesAlongWallsAndWarpTeleports) {
  NavAgent* agent = Spawn({0, 0, -3});
  agent->Move({0.5f, 0, 0.5f});
  EXPECT_NEAR(agent->transform().position().x, 0.5f, 0.01f);
  EXPECT_NEAR(agent->transform().position().z, -2.5f, 0.01f);
  // Into the wall: it stops at the wall less its radius.
  agent->Move({0, 0, 3});
  // The move asks for z = 0.5, inside the wall. The wall's face is at -0.5, and the agent's radius
  // keeps its centre further back.
  EXPECT_LT(agent->transform().position().z, -0.9f);

  ASSERT_TRUE(agent->SetDestination({0, 0, 8}));
  EXPECT_TRUE(agent->Warp({10, 0, 10}));
  EXPECT_NEAR(glm::distance(agent->transform().position(), Vec3(10, 0, 10)), 0, 0.15f);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FALSE(agent->Warp({100, 0, 100}));
  EXPECT_FALSE(agent->SetDestination({100, 0, 100}));
}

TEST_F(NavAgentTest, FollowsItsObjectWhenSomethingElseMovesIt) {
  NavAgent* agent = Spawn({-8, 0, -8});
  ctx.Step(kDt);
  agent->transform().SetPosition({-7.5f, 0, -8});  // a nudge: slides there
  ctx.Step(kDt);
  EXPECT_NEAR(agent->nextPosition().x, -7.5f, 0.05f);
  agent->transform().SetPosition({9, 0, 9});  // a teleport: jumps there
  ctx.Step(kDt);
  EXPECT_NEAR(agent->nextPosition().x, 9, 0.05f);
  EXPECT_NEAR(agent->transform().position().z, 9, 0.05f);
}

TEST_F(NavAgentTest, AgentsAvoidOneAnother) {
  NavAgent* a = Spawn({-8, 0, -8}, "a");
  NavAgent* b = Spawn({8, 0, -8}, "b");
  ASSERT_TRUE(a->SetDestination({8, 0, -8}));
  ASSERT_TRUE(b->SetDestination({-8, 0, -8}));
  // Starts above the 16 m between the two agents, so the first step already replaces it.
  float closest = 100;
  for (int i = 0; i < 60 * 12; ++i) {
    ctx.Step(kDt);
    closest = std::min(closest, glm::distance(a->nextPosition(), b->nextPosition()));
  }
  EXPECT_GT(closest, a->radius + b->radius - 0.15f);
  EXPECT_NEAR(a->nextPosition().x, 8, 0.3f);
  EXPECT_NEAR(b->nextPosition().x, -8, 0.3f);
}

TEST_F(NavAgentTest, AgentsWaitForAMeshAndLeaveWithTheirObject) {
  // The agent must be spawned without a mesh, so the one baked by SetUp is dropped first.
  nav().Clear();
  NavAgent* agent = Spawn({-8, 0, -8});
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({8, 0, -8}));
  EXPECT_EQ(agent->remainingDistance(), 0);
  EXPECT_EQ(agent->nextPosition(), Vec3(-8, 0, -8));
  // Bakes the fixture's course again by hand; the waiting agent must be on it at once, without a
  // step.
  SetUp();
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_TRUE(agent->SetDestination({8, 0, -8}));

  agent->object().SetActive(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  agent->object().SetActive(true);
  EXPECT_TRUE(agent->isOnNavMesh());
  ctx.world().Destroy(&agent->object());
  // Nothing is asserted here: the steps let the world run on after an agent on the mesh was
  // destroyed.
  ctx.Advance(0.1f, kDt);
}

}  // namespace
}  // namespace engine
