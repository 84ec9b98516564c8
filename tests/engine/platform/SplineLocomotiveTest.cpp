// The spline locomotive kit: paths measured by length, progress wrapping on a loop and held on
// an open path, and a locomotive that runs, halts at stations and leaves them, or follows a
// progress set from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/SplineLocomotive.h"

namespace engine {
namespace {

constexpr float kFrame = 0.02f;

// A 20 x 20 square loop at ground level.
std::vector<Vec3> Square() {
  return {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}};
}

TEST(SplineTest, ProgressWrapsOnALoopAndIsHeldOnAnOpenPath) {
  const Spline loop(Square(), true);
  const Spline open(Square(), false);
  struct Case {
    float in, loop, open;
  };
  for (const Case& c : std::vector<Case>{{0.25f, 0.25f, 0.25f},
                                         {1.02f, 0.02f, 1},
                                         {-0.02f, 0.98f, 0},
                                         {-1.5f, 0.5f, 0},
                                         {1, 0, 1},
                                         {NAN, 0, 0}}) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(loop.Wrap(c.in), c.loop, 1e-5f);
    EXPECT_NEAR(open.Wrap(c.in), c.open, 1e-5f);
  }
}

TEST(SplineTest, APathPassesThroughItsPointsAndProgressIsShareOfLength) {
  const Spline loop(Square(), true);
  EXPECT_GT(loop.length(), 70.0f);
  EXPECT_LT(loop.length(), 90.0f);
  // The square is symmetric: each corner lies a quarter of the way on.
  for (int i = 0; i < 4; ++i) {
    const Vec3 at = loop.PositionAt(0.25f * static_cast<float>(i));
    EXPECT_NEAR(glm::length(at - Square()[static_cast<size_t>(i)]), 0, 0.05f) << i;
  }
  // Equal steps of progress are equal distances.
  const float step = 0.01f;
  const float first = glm::length(loop.PositionAt(0.1f + step) - loop.PositionAt(0.1f));
  const float other = glm::length(loop.PositionAt(0.6f + step) - loop.PositionAt(0.6f));
  EXPECT_NEAR(first, other, 0.02f);
  EXPECT_NEAR(first, loop.length() * step, 0.03f);
  // Across the wrap the path is continuous, and the direction is that of travel.
  EXPECT_NEAR(glm::length(loop.PositionAt(0.999f) - loop.PositionAt(0.001f)),
              0.002f * loop.length(), 0.05f);
  const Vec3 d = loop.DirectionAt(0.125f);
  EXPECT_NEAR(glm::length(d), 1, 1e-4f);
  EXPECT_GT(d.x, 0.9f);
}

TEST(SplineTest, BadPointsAreRefusedWithTheReason) {
  struct Case {
    std::vector<Vec3> points;
    const char* why;
  };
  for (const Case& c : std::vector<Case>{{{{0, 0, 0}}, "1 control points"},
                                         {{{0, 0, 0}, {NAN, 0, 0}}, "point 1 is not finite"},
                                         {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, "points 0 and 1"}}) {
    try {
      Spline(c.points, true);
      ADD_FAILURE() << c.why;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

class LocomotiveTest : public ::testing::Test {
 protected:
  LocomotiveTest() {
    World::Construction construction(ctx_.world());
    Object* o = ctx_.world().CreateObject("Train");
    loco_ = o->AddComponent<SplineLocomotive>();
    loco_->points = Square();
    loco_->maxSpeed = 8;
    loco_->acceleration = 4;
    loco_->stations = {{"north", 0.5f, 1.5f}, {"home", 0, 0}};
    loco_->Stopped.AddListener([this] { ++stops_; });
    loco_->Departed.AddListener([this] { ++departures_; });
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) ctx_.Step(kFrame);
  }

  Context ctx_{"train"};
  SplineLocomotive* loco_ = nullptr;
  int stops_ = 0;
  int departures_ = 0;
};

TEST_F(LocomotiveTest, RunsUpToItsMaximumSpeedAndCarriesItsRootAlongThePath) {
  EXPECT_FALSE(loco_->running());
  Run(1);
  EXPECT_EQ(loco_->progress(), 0);
  loco_->Depart();
  EXPECT_EQ(departures_, 1);
  Run(1);
  EXPECT_NEAR(loco_->speed(), 4, 0.1f);
  Run(2);
  EXPECT_FLOAT_EQ(loco_->speed(), 8);
  const Vec3 at = loco_->Root().position();
  EXPECT_NEAR(glm::length(at - loco_->spline().PositionAt(loco_->progress())), 0, 1e-4f);
  EXPECT_GT(glm::dot(loco_->Root().forward(), loco_->Direction()), 0.999f);
  loco_->SetMaxSpeed(12);
  EXPECT_FLOAT_EQ(loco_->MaxSpeed(), 12);
  log::Capture capture;
  loco_->SetMaxSpeed(NAN);
  loco_->SetMaxSpeed(-1);
  EXPECT_FLOAT_EQ(loco_->MaxSpeed(), 12);
  EXPECT_TRUE(capture.Contains("'Train': maximum speed nan refused; it stays 12"));
}

TEST_F(LocomotiveTest, HaltsAtEachStationAndLeavesAfterItsWaitOrWhenSent) {
  loco_->Depart();
  Run(16);
  // At "north" (halfway round) it halted, waited 1.5 s and went on; at "home" it waits.
  EXPECT_FALSE(loco_->running());
  EXPECT_EQ(loco_->station(), 1);
  EXPECT_EQ(loco_->progress(), 0);
  EXPECT_EQ(stops_, 2);
  EXPECT_EQ(departures_, 2);
  Run(3);
  EXPECT_FALSE(loco_->running());
  loco_->Toggle();
  EXPECT_TRUE(loco_->running());
  EXPECT_EQ(loco_->station(), -1);
  Run(0.5f);
  EXPECT_GT(loco_->progress(), 0);
  loco_->Toggle();
  EXPECT_FALSE(loco_->running());
  EXPECT_EQ(stops_, 3);
  EXPECT_EQ(departures_, 3);
}

TEST_F(LocomotiveTest, WithTheReceiveFlagItFollowsTheProgressItIsGiven) {
  loco_->RecibirTransmision = true;
  loco_->Depart();
  Run(2);
  EXPECT_EQ(loco_->progress(), 0);
  loco_->SetProgress(-0.02f);
  EXPECT_NEAR(loco_->progress(), 0.98f, 1e-5f);
  EXPECT_NEAR(glm::length(loco_->Root().position() - loco_->spline().PositionAt(0.98f)), 0, 1e-4f);
  log::Capture capture;
  loco_->SetProgress(NAN);
  EXPECT_NEAR(loco_->progress(), 0.98f, 1e-5f);
}

// A follower measures the speed of the progress it is given, and goes on at it when it takes
// the driving over: no stop, no jump.
TEST_F(LocomotiveTest, TakingTheDrivingOverGoesOnAtTheSpeedSeen) {
  loco_->Depart();
  loco_->SetRecibirTransmision(true);
  const float perFrame = 5.0f * kFrame / loco_->spline().length();
  for (int i = 0; i < 50; ++i) {
    loco_->SetProgress(loco_->progress() + perFrame);
    ctx_.Step(kFrame);
  }
  EXPECT_NEAR(loco_->speed(), 5, 0.2f);
  const float before = loco_->progress();
  loco_->SetRecibirTransmision(false);
  ctx_.Step(kFrame);
  EXPECT_TRUE(loco_->running());
  const float step = (loco_->progress() - before) * loco_->spline().length();
  EXPECT_GT(step, 4.5f * kFrame);
  EXPECT_LT(step, 5.5f * kFrame);
}

// Standing at a station whose wait would have sent it off, it leaves by itself after the wait.
TEST_F(LocomotiveTest, TakingTheDrivingOverAtAStationKeepsItsWait) {
  loco_->SetRecibirTransmision(true);
  loco_->SetProgress(0.5f);
  Run(1);
  loco_->SetRecibirTransmision(false);
  EXPECT_FALSE(loco_->running());
  EXPECT_EQ(loco_->station(), 0);
  Run(1.6f);
  EXPECT_TRUE(loco_->running());
}

TEST_F(LocomotiveTest, AnOpenPathEndsInAHalt) {
  loco_->closed = false;
  loco_->stations.clear();
  loco_->OnCreate();
  loco_->Depart();
  Run(15);
  EXPECT_EQ(loco_->progress(), 1);
  EXPECT_FALSE(loco_->running());
  EXPECT_EQ(stops_, 1);
}

TEST(LocomotiveBadPathTest, APathThatCannotBeBuiltLeavesTheLocomotiveWhereItIs) {
  Context ctx("train");
  log::Capture capture;
  SplineLocomotive* loco = nullptr;
  {
    World::Construction construction(ctx.world());
    loco = ctx.world().CreateObject("Train")->AddComponent<SplineLocomotive>();
    loco->points = {{1, 2, 3}};
  }
  loco->Depart();
  ctx.Step(kFrame);
  EXPECT_FALSE(loco->running());
  EXPECT_EQ(loco->transform().position(), Vec3(0, 0, 0));
  EXPECT_TRUE(capture.Contains("'Train': the locomotive's path (points): 1 control points"));
}

}  // namespace
}  // namespace engine
