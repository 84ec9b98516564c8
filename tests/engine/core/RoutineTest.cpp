/*
 * Checks when component routines, written as coroutines, run, wait and end. Host's routines append
 * to a log at each stage; a test starts them by name, moves the context's clock by Step or
 * Advance, and compares the log. StartRoutine runs the first segment at once, so entries appear
 * before any step. The fixture must give Host its log before a routine starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Context.h"

using ::testing::ElementsAre;

namespace engine {
namespace {

constexpr float kRoutineFrame = 0.1f;

struct Host : Component {
  std::vector<std::string>* log = nullptr;

  // The tag is taken by value so that the coroutine keeps its own copy across frames; a reference
  // to the caller's temporary would dangle after the first wait.
  Routine Steps(std::string tag, int count) {
    for (int i = 0; i < count; ++i) {
      log->push_back(tag + std::to_string(i));
      co_await WaitFrame{};
    }
    log->push_back(tag + ".end");
  }
  Routine Sleeper(float seconds) {
    log->push_back("sleep");
    co_await WaitSeconds{seconds};
    log->push_back("woke");
  }
  Routine SelfStopping() {
    log->push_back("before");
    // The name must be the one given to StartRoutine. The call comes from inside the first
    // segment, while the routine itself is running.
    StopRoutine("self");
    co_await WaitFrame{};
    log->push_back("never");
  }
  Routine Inner() {
    log->push_back("inner.begin");
    co_await WaitFrame{};
    log->push_back("inner.end");
  }
  Routine Outer() {
    log->push_back("outer.begin");
    co_await Inner();
    log->push_back("outer.end");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  Context ctx{"test"};
  ContextScope scope{ctx};
  std::vector<std::string> log;
  Host* host = nullptr;

  void SetUp() override {
    host = ctx.world().CreateObject("Host")->AddComponent<Host>();
    host->log = &log;
  }
};

TEST_F(RoutineTest, FirstSegmentRunsSynchronouslyThenOnceAFrame) {
  host->StartRoutine("a", host->Steps("a", 2));
  EXPECT_THAT(log, ElementsAre("a0"));
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("a0", "a1"));
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("a0", "a1", "a.end"));
  EXPECT_FALSE(host->IsRoutineRunning("a"));
}

TEST_F(RoutineTest, ResumeInStartOrderAndSeveralInstancesShareAName) {
  host->StartRoutine("x", host->Steps("x", 2));
  host->StartRoutine("y", host->Steps("y", 2));
  // Named "x" but tagged "z", so the log tells the two instances of "x" apart; stopping "x" must
  // end both.
  host->StartRoutine("x", host->Steps("z", 2));
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("x0", "y0", "z0", "x1", "y1", "z1"));
  host->StopRoutine("x");
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log.back(), "y.end");
  EXPECT_EQ(
      std::count(log.begin(), log.end(), "x.end") + std::count(log.begin(), log.end(), "z.end"), 0);
}

TEST_F(RoutineTest, RestartStopsTheRunningInstance) {
  host->StartRoutine("s", host->Sleeper(1));
  ctx.Advance(0.5f, kRoutineFrame);
  host->RestartRoutine("s", host->Sleeper(1));
  // The first sleeper would have woken at 0.5 + 0.7 = 1.2 s. The second has waited 0.7 s, and
  // wakes once 0.4 s more bring it to 1.1.
  ctx.Advance(0.7f, kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("sleep", "sleep"));
  ctx.Advance(0.4f, kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("sleep", "sleep", "woke"));
}

TEST_F(RoutineTest, WaitSecondsFollowsTheTimeScale) {
  ctx.clock().SetTimeScale(0.5f);
  host->StartRoutine("s", host->Sleeper(1));
  // At half speed 1.5 s count as 0.75; with 0.6 more, 2.1 s count as 1.05 and the wait of 1 is
  // over.
  ctx.Advance(1.5f, kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("sleep"));
  ctx.Advance(0.6f, kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("sleep", "woke"));
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
  host->StartRoutine("self", host->SelfStopping());
  ctx.Step(kRoutineFrame);
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("before"));
}

TEST_F(RoutineTest, RoutinesEndWhenTheObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
  host->StartRoutine("a", host->Steps("a", 5));
  host->SetEnabled(false);
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("a0", "a1"));
  // Off and on again within one frame still ends the routine; reactivation does not resume it.
  host->object().SetActive(false);
  host->object().SetActive(true);
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("a0", "a1"));
  EXPECT_FALSE(host->IsRoutineRunning("a"));
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponent) {
  host->StartRoutine("a", host->Steps("a", 5));
  // Destruction takes effect after the routines of the next step, hence "a1" and nothing later.
  ctx.world().Destroy(&host->object());
  ctx.Step(kRoutineFrame);
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("a0", "a1"));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItInline) {
  host->StartRoutine("o", host->Outer());
  EXPECT_THAT(log, ElementsAre("outer.begin", "inner.begin"));
  ctx.Step(kRoutineFrame);
  // One step finishes both: the outer routine goes on in the frame its inner one ends.
  EXPECT_THAT(log, ElementsAre("outer.begin", "inner.begin", "inner.end", "outer.end"));
}

TEST_F(RoutineTest, WaitUntilAndPhysicsStep) {
  bool open = false;
  // Two physics steps fit in a frame of 0.1 s, so the expected steps + 1 shows that the wait ends
  // after the first of them.
  ctx.clock().SetFixedDeltaTime(0.05f);
  // The captures live in the lambda object, not in the coroutine, so the lambda needs a name that
  // outlasts the routine.
  auto gate = [&]() -> Routine {
    co_await WaitUntil{[&] { return open; }};
    log.push_back("open");
    co_await WaitPhysicsStep{};
    log.push_back("stepped@" + std::to_string(ctx.clock().physicsStepCount()));
  };
  host->StartRoutine("g", gate());
  ctx.Step(kRoutineFrame);
  EXPECT_TRUE(log.empty());
  open = true;
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("open"));
  const auto steps = ctx.clock().physicsStepCount();
  ctx.Step(kRoutineFrame);
  EXPECT_THAT(log, ElementsAre("open", "stepped@" + std::to_string(steps + 1)));
}

TEST_F(RoutineTest, CallLaterRunsOnceAfterTheDelay) {
  int calls = 0;
  host->CallLater("later", 1.0f, [&] { ++calls; });
  ctx.Advance(0.85f, kRoutineFrame);
  EXPECT_EQ(calls, 0);
  ctx.Advance(0.2f, kRoutineFrame);
  // Well past a second delay, to show that the call does not repeat.
  ctx.Advance(2.0f, kRoutineFrame);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
