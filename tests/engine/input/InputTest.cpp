/*
 * Feeds scripted touches, keys, mouse and screen changes, steps a Context one frame at a time, and
 * checks what Input then reports. Fed events wait until the next step, which turns them into a
 * snapshot that holds for the whole frame, so a test must feed, step and then read, in that order.
 * Edges such as Began or a key going down show in one snapshot only. Two tests build their own
 * Context, one to put a system ahead of Input and one to leave Input without a source.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60;

class InputTest : public ::testing::Test {
 protected:
  Context ctx;
  ContextScope scope{ctx};
  Input& input = Input::Of(ctx);
  ScriptedInput& script = input.UseScripted();

  // Looks a touch up by finger id, so tests need not rely on the order of touches in the snapshot.
  // Gives null once the finger has left it.
  const Touch* Finger(int id) const {
    for (const Touch& t : input.frame().touches) {
      if (t.fingerId == id) return &t;
    }
    return nullptr;
  }
};

TEST_F(InputTest, TouchPhasesFollowTheFingerFrameByFrame) {
  script.TouchBegin(3, {100, 200});
  ctx.Step(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  // A finger that has just landed has no earlier position to differ from, so its delta is zero.
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

  script.TouchMove(3, {130, 190});
  ctx.Step(kDt);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(130, 190));
  // Measured from the last frame's position: 130 - 100 = 30 and 190 - 200 = -10.
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(30, -10));

  ctx.Step(kDt);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

  // The lift carries a last position, so the ended touch still reports the move from 130 to 140.
  // It stays in the snapshot for this one frame.
  script.TouchEnd(3, {140, 190});
  ctx.Step(kDt);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, 0));

  ctx.Step(kDt);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, TwoFingersKeepTheirOwnIdsAndPhases) {
  script.TouchBegin(0, {10, 10});
  ctx.Step(kDt);
  script.TouchBegin(1, {500, 10});
  script.TouchMove(0, {20, 10});
  ctx.Step(kDt);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Moved);
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Began);

  // A cancelled finger is reported once more, like a lifted one, and the other finger keeps its id
  // and phase when it goes.
  script.TouchCancel(0);
  ctx.Step(kDt);
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Canceled);
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Stationary);
  ctx.Step(kDt);
  EXPECT_EQ(Finger(0), nullptr);
  ASSERT_NE(Finger(1), nullptr);
}

TEST_F(InputTest, ATapInsideOneFrameIsReportedOnTwoFrames) {
  // Both events arrive before a single step. The end is held back one frame, so that the game sees
  // Began and Ended in turn instead of losing the tap.
  script.TouchBegin(0, {50, 50});
  script.TouchEnd(0);
  ctx.Step(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  ctx.Step(kDt);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  ctx.Step(kDt);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, KeysReportHeldAndTheFramesTheyWentDownAndUp) {
  script.PressKey("r");
  ctx.Step(kDt);
  EXPECT_TRUE(input.GetKey("r"));
  EXPECT_TRUE(input.GetKeyDown("r"));
  ctx.Step(kDt);
  EXPECT_TRUE(input.GetKey("r"));
  EXPECT_FALSE(input.GetKeyDown("r"));
  script.PressKey("r");  // already held: no second edge
  ctx.Step(kDt);
  EXPECT_FALSE(input.GetKeyDown("r"));
  script.ReleaseKey("r");
  ctx.Step(kDt);
  EXPECT_FALSE(input.GetKey("r"));
  EXPECT_TRUE(input.GetKeyUp("r"));

  // A tap works like the short touch: down in the first frame, up in the second, so neither edge
  // is lost.
  script.TapKey("space");
  ctx.Step(kDt);
  EXPECT_TRUE(input.GetKeyDown("space"));
  EXPECT_TRUE(input.GetKey("space"));
  ctx.Step(kDt);
  EXPECT_FALSE(input.GetKey("space"));
  EXPECT_TRUE(input.GetKeyUp("space"));
}

TEST_F(InputTest, MouseButtonsPositionAndAxes) {
  // This first step gives the axes a starting point. The next move is then 120 - 100 = 20 across
  // and 90 - 100 = -10 down the other axis.
  script.SetMousePosition({100, 100});
  ctx.Step(kDt);
  script.SetMousePosition({120, 90});
  script.PressMouse();
  ctx.Step(kDt);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButton(1));
  EXPECT_EQ(input.mousePosition(), Vec2(120, 90));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 20 * Input::kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -10 * Input::kMouseAxisPerPixel);

  script.ReleaseMouse();
  ctx.Step(kDt);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0);

  // One key from each axis, in opposite directions: d gives +1 on Horizontal and down gives -1 on
  // Vertical.
  script.PressKey("d");
  script.PressKey("down");
  script.Scroll({0, 2});
  ctx.Step(kDt);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), -1);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 2);
  // A scripted axis value is reported as given, though the mouse has not moved. The scroll from
  // the frame before has gone back to 0.
  script.SetAxis("Mouse X", 0.75f);
  ctx.Step(kDt);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.75f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
}

TEST_F(InputTest, ThePrimaryPointerIsPressedOnlyInTheFrameItGoesDown) {
  struct Step {
    std::function<void()> feed;
    bool pressed;
    const char* what;
  };
  // The steps run in order on the same input state, so each result depends on the ones before it
  // and none can be moved alone.
  const Step steps[] = {
      {[] {}, false, "nothing down"},
      {[&] {
         script.TouchBegin(0, {10, 10});
       },
       true, "first finger down"},
      {[] {}, false, "first finger held"},
      {[&] {
         // One finger is already down, so another does not count as a new press of the primary
         // pointer.
         script.TouchBegin(1, {50, 50});
       },
       false, "second finger joins"},
      {[&] {
         script.TouchEnd(0);
         script.TouchEnd(1);
       },
       false, "both lifted"},
      {[] {}, false, "gone"},
      {[&] { script.PressMouse(); }, true, "left button down"},
      {[] {}, false, "left button held"},
      {[&] {
         // Left goes up and right goes down in the same frame, and the right button does not act
         // as the primary pointer.
         script.ReleaseMouse();
         script.PressMouse(MouseButton::Right);
       },
       false, "right button"},
  };
  for (const Step& step : steps) {
    step.feed();
    ctx.Step(kDt);
    EXPECT_EQ(input.PrimaryPointerDown(), step.pressed) << step.what;
  }
}

TEST_F(InputTest, WhatIsFedMidFrameWaitsForTheNextFrame) {
  // This step is over before anything is fed, so the reads that follow still see its empty
  // snapshot.
  ctx.Step(kDt);
  script.TouchBegin(0, {1, 1});
  script.PressKey("p");
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetKey("p"));
  ctx.Step(kDt);
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_TRUE(input.GetKeyDown("p"));
}

// A system that reads input in its own BeginFrame, installed before the Input service.
struct EarlyReader : System {
  explicit EarlyReader(Context& c) : ctx(c) {}
  void BeginFrame(float) override {
    Input& in = Input::Of(ctx);
    // This system's turn comes before Input's own, so without the call it would read the last
    // frame's snapshot.
    in.Sync();
    seen = in.touchCount() > 0 ? in.GetTouch(0).phase : TouchPhase::Ended;
  }
  Context& ctx;
  TouchPhase seen = TouchPhase::Ended;
};

TEST(InputOrder, ASystemThatSyncsFirstSeesTheFramesOneSnapshot) {
  Context ctx;
  ContextScope scope(ctx);
  // Must come before Input::Of, so that the reader is the first of the two to run in the frame.
  auto& early = ctx.Install<EarlyReader>(ctx);
  Input& input = Input::Of(ctx);
  ScriptedInput& script = input.UseScripted();
  script.TouchBegin(0, {5, 5});
  ctx.Step(kDt);
  // A second sampling in the same frame would have turned the touch from Began to Stationary by
  // the check below.
  EXPECT_EQ(early.seen, TouchPhase::Began);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);  // not sampled a second time
}

TEST_F(InputTest, ScreenSizeAndPlatformComeFromTheSource) {
  script.SetScreenSize(1280, 720);
  script.SetPlatform({.isPhone = true, .isTouchScreen = true});
  script.SetMousePosition({3, 3});
  script.PressMouse();
  ctx.Step(kDt);
  EXPECT_EQ(input.screenWidth(), 1280);
  EXPECT_EQ(input.screenHeight(), 720);
  EXPECT_EQ(Screen::Of(ctx).width(), 1280);
  EXPECT_TRUE(input.isPhone());
  EXPECT_TRUE(input.isTouchScreen());
  EXPECT_FALSE(input.mousePresent());
  EXPECT_FALSE(input.GetMouseButtonDown(0));  // a phone has no mouse

  Screen::Of(ctx).SetSize(640, 480);  // set directly: holds until the device reports a change
  ctx.Step(kDt);
  EXPECT_EQ(input.screenWidth(), 640);
  // The script's size changes from 1280 by 720 to 720 by 1280, and that change replaces the 640
  // set by hand.
  script.SetScreenSize(720, 1280);
  ctx.Step(kDt);
  EXPECT_EQ(input.screenWidth(), 720);
}

TEST_F(InputTest, ImpossibleFeedingThrowsAndNamesTheProblem) {
  // Runs a call and gives back its error text. The text "no error" makes a call that fails to
  // throw show up as a plain mismatch.
  const auto message = [](auto fn) {
    try {
      fn();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { script.TouchMove(4, {0, 0}); }), "cannot move finger 4: it is not down");
  EXPECT_EQ(message([&] { script.TouchBegin(-1, {0, 0}); }), "finger id -1 is negative");
  EXPECT_EQ(message([&] { script.PressKey("Space"); }), "unknown key name 'Space'");
  // No step follows, so the repeat is refused by what has been fed so far, not by the snapshot.
  script.TouchBegin(2, {0, 0});
  EXPECT_NE(message([&] { script.TouchBegin(2, {0, 0}); }).find("already down"), std::string::npos);
  EXPECT_NE(message([&] { script.SetScreenSize(0, 10); }).find("at least one pixel"),
            std::string::npos);
}

TEST_F(InputTest, BadReadsAreClearErrors) {
  ctx.Step(kDt);
  // No touch is down, so even index 0 is out of range.
  EXPECT_THROW(input.GetTouch(0), std::out_of_range);
  log::Capture capture;
  EXPECT_FLOAT_EQ(input.GetAxis("Jump"), 0);
  EXPECT_FLOAT_EQ(input.GetAxis("Jump"), 0);
  // Two reads of the same unknown axis log one message, so a read in every frame would not flood
  // the log.
  EXPECT_EQ(capture.Count("unknown input axis 'Jump'"), 1u);
  // Key names are matched by case: "return" is known, "Return" is not.
  EXPECT_FALSE(input.GetKey("Return"));
  EXPECT_TRUE(capture.Contains("unknown key name 'Return'"));
  EXPECT_FALSE(input.GetMouseButton(5));
  EXPECT_TRUE(capture.Contains("unknown mouse button 5"));
}

TEST(KeyNames, KnownNames) {
  for (const char* name :
       {"a", "z", "0", "9", "space", "return", "enter", "left shift", "f1", "f12"}) {
    EXPECT_TRUE(IsKnownKey(name)) << name;
  }
  // Near misses: an empty name, capitals, function keys outside f1 to f12, a padded number and a
  // longer word.
  for (const char* name : {"", "A", "Space", "f0", "f13", "f01", "spacebar"}) {
    EXPECT_FALSE(IsKnownKey(name)) << name;
  }
}

TEST(InputWithoutSource, SeesNothing) {
  Context ctx;
  ContextScope scope(ctx);
  // UseScripted is not called here, so the step has no source to sample and must still leave a
  // readable, empty snapshot.
  Input& input = Input::Of(ctx);
  ctx.Step(kDt);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButton(0));
}

}  // namespace
}  // namespace engine
