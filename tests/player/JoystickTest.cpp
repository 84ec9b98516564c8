// The virtual joystick, driven as a player drives it: touches and the mouse from the scripted
// input reach the stick through the event system and the touch area's scene-bound pointer events.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/player/TouchScene.h"

namespace cumbre::test {
namespace {

using engine::Vec2;

// Each case sets up a scene with the stick, scripts pointer input, steps frames so the event
// system delivers it, then reads the stick's state and its pieces' colours and positions. toqueId
// holds the owning pointer and equals amount while the stick is free; position is the movement
// value, position1 the same value before the direction stops act. Scripted input waits for the
// next Frames call, while Lock, Unlock, Corregir and direct eventSystem calls act at once. Cases
// that must touch the scene before set-up use Build in place of Load.
class JoystickTest : public TouchFixture {};

// Sizes and positions are recorded before the first frames, because set-up puts each piece under
// the stick with centred anchors and pivot. Through that change a piece keeps its size and its x
// and y, and z becomes 0.
TEST_F(JoystickTest, LoadingFlattensThePiecesWhereTheyWereDrawn) {
  Build();
  struct Drawn {
    engine::RectTransform* rect;
    Vec2 size;
    engine::Vec3 world;
  };
  std::vector<Drawn> drawn;
  for (engine::RectTransform* rect : {base->rectTransform(), knob->rectTransform(), area}) {
    drawn.push_back({rect, rect->size(), rect->transform().position()});
  }
  Frames(2);
  for (const Drawn& d : drawn) {
    SCOPED_TRACE(d.rect->object().name());
    EXPECT_EQ(d.rect->object().parent(), stickObject);
    EXPECT_EQ(d.rect->pivot(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(d.rect->anchorMin(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(d.rect->anchorMax(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(d.rect->size(), d.size);
    const engine::Vec3 world = d.rect->transform().position();
    EXPECT_FLOAT_EQ(world.x, d.world.x);
    EXPECT_FLOAT_EQ(world.y, d.world.y);
    EXPECT_FLOAT_EQ(world.z, 0);
  }
  // radio is the drag distance that gives a value of 1, so the cases below divide by 100: a drag
  // of 50 reads 0.5.
  EXPECT_FLOAT_EQ(stick->radio, 100);
  EXPECT_FLOAT_EQ(base->color.a, 0);
  EXPECT_FLOAT_EQ(knob->color.a, 0);
  EXPECT_FLOAT_EQ(knob->color.g, 0.4f);
  EXPECT_TRUE(stick->habilitado);
  EXPECT_EQ(stick->amount, 0);
  EXPECT_EQ(stick->toqueId, 0);
}

// The desktop's free value 0 is also the id of a first finger. On a phone the free value has to
// differ, or finger 0 holding the stick would look like a free stick.
TEST_F(JoystickTest, OnAPhoneTheFreePointerIsMinusOne) {
  Load({.phone = true});
  EXPECT_EQ(stick->amount, -1);
  EXPECT_EQ(stick->toqueId, -1);
  Drag(0, {0, 0}, {50, 0});
  EXPECT_EQ(stick->toqueId, 0);
  EXPECT_EQ(stick->position, Vec2(0.5f, 0));
}

TEST_F(JoystickTest, MissingPiecesLeaveTheStickUnbuiltAndSaySo) {
  engine::log::Capture log;
  Build();
  // Removed before the first frame, so set-up finds a piece too few. On the desktop a finished
  // set-up stores 0 in toqueId; the -1 checked below shows that it did not get that far.
  stick->joyStick.pop_back();
  Frames(2);
  EXPECT_TRUE(log.Contains("joyStick needs the base, the knob and the touch area"));
  Drag(0, {0, 0}, {50, 0});
  EXPECT_EQ(stick->toqueId, -1);
  EXPECT_EQ(stick->position, Vec2(0, 0));
}

TEST_F(JoystickTest, ATouchBeforeTheStickIsBuiltIsIgnored) {
  Build();
  // This press comes before set-up and is dropped. The later move belongs to a finger that took no
  // ownership, so the value stays 0 although the stick is built by then.
  script.TouchBegin(0, Screen({30, 40}));
  Frames(1);
  EXPECT_EQ(stick->toqueId, -1);
  script.TouchMove(0, Screen({90, 40}));
  Frames(2);
  EXPECT_EQ(stick->position, Vec2(0, 0));
}

TEST_F(JoystickTest, StickValuesFollowTheFingerWithinTheRing) {
  struct Case {
    const char* name;
    Vec2 down;
    Vec2 to;
    Vec2 value;
  };
  // The value is (to - down) / 100, cut to length 1 with its direction kept. "diagonal inside"
  // moves by (30, 40) and reads (0.3, 0.4); "beyond the ring" moves by (300, 400), 500 long, and
  // reads (0.6, 0.8), which leaves the knob at (60, 80) from the centre.
  const Case cases[] = {
      {"centre", {0, 0}, {0, 0}, {0, 0}},
      {"half back", {0, 0}, {0, -50}, {0, -0.5f}},
      {"rim right", {-100, -50}, {0, -50}, {1, 0}},
      {"diagonal inside", {-100, -50}, {-70, -10}, {0.3f, 0.4f}},
      {"beyond the ring", {0, 0}, {300, 400}, {0.6f, 0.8f}},
      {"far left", {200, 100}, {-300, 100}, {-1, 0}},
  };
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(5, c.down, c.to);
    EXPECT_EQ(stick->toqueId, 5);
    EXPECT_NEAR(stick->position.x, c.value.x, 1e-5f);
    EXPECT_NEAR(stick->position.y, c.value.y, 1e-5f);
    EXPECT_EQ(stick->position1, stick->position);
    EXPECT_LE(glm::length(stick->position), 1 + 1e-6f);
    EXPECT_EQ(stick->centro, c.down);
    EXPECT_EQ(base->rectTransform()->anchoredPosition(), c.down);
    const Vec2 knobOffset = KnobPosition() - c.down;
    EXPECT_NEAR(knobOffset.x, c.value.x * 100, 1e-3f);
    EXPECT_NEAR(knobOffset.y, c.value.y * 100, 1e-3f);
    script.TouchEnd(5);
    Frames(1);
    EXPECT_EQ(stick->position, Vec2(0, 0));
    EXPECT_EQ(stick->position1, Vec2(0, 0));
    EXPECT_EQ(stick->toqueId, stick->amount);
    Frames(30);
  }
}

TEST_F(JoystickTest, AnyDirectionStopHoldsTheMovementOutputAtZero) {
  // Pointers to members let one loop try each flag alone. A stop holds position at 0 while
  // position1 keeps following the finger, so code that reads position1 still sees the drag.
  bool myJoystick::*const stops[] = {
      &myJoystick::stopAdelante,  &myJoystick::stopDerechaDelante,
      &myJoystick::stopDerecha,   &myJoystick::stopDerechaAtras,
      &myJoystick::stopAtras,     &myJoystick::stopIzquierdaAtras,
      &myJoystick::stopIzquierda, &myJoystick::stopIzquierdaDelante,
  };
  Load();
  for (size_t i = 0; i < std::size(stops); ++i) {
    SCOPED_TRACE(i);
    stick->*stops[i] = true;
    // No target is farther than 100, so position1 is to / 100 with no cut: (-60, -80) is exactly
    // 100 long and reads (-0.6, -0.8).
    for (const Vec2 to : {Vec2(0, 80), Vec2(-60, -80), Vec2(40, 0)}) {
      script.TouchBegin(0, Screen({0, 0}));
      Frames(1);
      script.TouchMove(0, Screen(to));
      Frames(1);
      EXPECT_EQ(stick->position, Vec2(0, 0));
      EXPECT_NEAR(glm::length(stick->position1 - to / 100.0f), 0, 1e-5f);
      script.TouchEnd(0);
      Frames(1);
    }
    stick->*stops[i] = false;
  }
}

TEST_F(JoystickTest, OnlyTheFingerThatOwnsTheStickMovesAndReleasesIt) {
  Load({.phone = true});
  Drag(0, {0, 0}, {50, 0});
  // A second finger in the touch area neither takes the stick nor moves it.
  script.TouchBegin(1, Screen({-200, -100}));
  Frames(1);
  script.TouchMove(1, Screen({-200, 0}));
  Frames(1);
  EXPECT_EQ(stick->toqueId, 0);
  EXPECT_EQ(stick->centro, Vec2(0, 0));
  EXPECT_EQ(stick->position, Vec2(0.5f, 0));
  script.TouchEnd(1);
  Frames(1);
  EXPECT_EQ(stick->toqueId, 0);
  EXPECT_EQ(stick->position, Vec2(0.5f, 0));
  script.TouchMove(0, Screen({0, 100}));
  Frames(1);
  EXPECT_NEAR(stick->position.y, 1, 1e-5f);
  script.TouchEnd(0);
  Frames(1);
  EXPECT_EQ(stick->toqueId, -1);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  // Free again: the next finger takes it.
  Drag(1, {10, 10}, {10, 60});
  EXPECT_EQ(stick->toqueId, 1);
  EXPECT_NEAR(stick->position.y, 0.5f, 1e-5f);
}

TEST_F(JoystickTest, TheDesktopMouseDrivesTheStick) {
  Load();
  script.SetMousePosition(Screen({-20, 0}));
  script.PressMouse();
  Frames(1);
  EXPECT_EQ(stick->toqueId, engine::kMouseLeftPointerId);
  // The offset counts from the press at (-20, 0), so 70 down gives -0.7 and the x of -20 adds
  // nothing.
  script.SetMousePosition(Screen({-20, -70}));
  Frames(1);
  EXPECT_NEAR(stick->position.y, -0.7f, 1e-5f);
  script.ReleaseMouse();
  Frames(1);
  EXPECT_EQ(stick->toqueId, myJoystick::kDesktopFreePointer);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  // Free: a finger takes it.
  Drag(3, {0, 0}, {0, 40});
  EXPECT_EQ(stick->toqueId, 3);
}

TEST_F(JoystickTest, FadesInToAtMostTheVisibleAlphaAndOutToZero) {
  // The alpha has to rise without a dip, stop at kVisibleAlpha, then fall without a flicker to
  // exactly 0. Each frame is compared with the one before, so an overshoot that is corrected later
  // fails too.
  Load({.velocidadAparecer = 1});
  script.TouchBegin(0, Screen({0, 0}));
  Frames(1);
  float previous = base->color.a;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    EXPECT_LE(base->color.a, myJoystick::kVisibleAlpha);
    EXPECT_GE(base->color.a, previous);
    EXPECT_EQ(knob->color.a, base->color.a);
    previous = base->color.a;
  }
  EXPECT_FLOAT_EQ(base->color.a, myJoystick::kVisibleAlpha);
  EXPECT_FLOAT_EQ(knob->color.r, 0.2f);  // both pieces take the base's colour
  script.TouchEnd(0);
  Frames(1);
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    EXPECT_GE(base->color.a, 0);
    EXPECT_LE(base->color.a, previous);
    previous = base->color.a;
  }
  EXPECT_EQ(base->color.a, 0);
  EXPECT_EQ(knob->color.a, 0);
}

TEST_F(JoystickTest, OnAPhoneTheFadeInTurnsBackOnceNoFingerIsLeft) {
  Load({.phone = true, .velocidadAparecer = 1});
  // Finger 0 rests on another control so that the screen has a touch when pointer 7, which has no
  // finger of its own, takes the stick. Without it a phone stick frees such an owner at once.
  script.TouchBegin(0, Screen(kOtherControl));
  Frames(1);
  eventSystem.PointerDown(7, Screen({0, 0}));
  ASSERT_EQ(stick->toqueId, 7);
  Frames(5);
  EXPECT_GT(base->color.a, 0);
  EXPECT_TRUE(stick->IsRoutineRunning("Sumar"));
  // The finger is gone without an end: the stick hears nothing, the fade-in sees no touch.
  input.Vanish(0);
  float previous = base->color.a;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    // The alpha may not rise again from the first frame after the finger is gone. The fade hides
    // the stick but leaves pointer 7 as its owner; freeing it is left to Corregir and Unlock.
    EXPECT_LE(base->color.a, previous) << "frame " << i;
    previous = base->color.a;
  }
  EXPECT_EQ(stick->toqueId, 7);
  EXPECT_FALSE(stick->IsRoutineRunning("Sumar"));
  EXPECT_EQ(base->color.a, 0);
}

TEST_F(JoystickTest, AReleasedKnobGlidesBackToTheCentreWhileTheStickFades) {
  Load({.velocidadAparecer = 0.5f, .tiempoVolver = 3});
  Drag(0, {-40, 0}, {60, 0});
  Frames(30);
  script.TouchEnd(0);
  float distance = glm::length(KnobPosition() - stick->centro);
  EXPECT_NEAR(distance, 100, 1e-3f);
  // The knob starts at the rim, 100 away, and has to be within 1 unit of the centre once the alpha
  // reaches 0, so it is home before the stick disappears.
  for (int i = 0; i < 60 && base->color.a > 0; ++i) {
    Frames(1);
    const float now = glm::length(KnobPosition() - stick->centro);
    EXPECT_LE(now, distance + 1e-4f);
    distance = now;
  }
  EXPECT_LT(distance, 1);
  Frames(60);
  EXPECT_EQ(base->color.a, 0);
  EXPECT_FALSE(stick->IsRoutineRunning("Volver"));
}

// A tap shorter than a frame: the fade-in has not started when the release comes, and must not
// bring the released stick back afterwards.
TEST_F(JoystickTest, ATapWithinOneFrameLeavesTheStickHidden) {
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    script.SetPlatform({.isPhone = phone, .isTouchScreen = phone});
    if (!stick) Load({.phone = phone});
    Frames(1);
    script.TouchBegin(3, Screen({20, 20}));
    script.TouchEnd(3);
    Frames(40);
    EXPECT_EQ(base->color.a, 0);
    EXPECT_EQ(stick->position, Vec2(0, 0));
  }
}

TEST_F(JoystickTest, PauseAndLockIgnoreTouches) {
  Load();
  pause->GamePaused = true;
  Drag(4, {0, 0}, {50, 0});
  EXPECT_EQ(stick->toqueId, stick->amount);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  script.TouchEnd(4);
  Frames(1);
  pause->GamePaused = false;

  Drag(4, {0, 0}, {50, 0});
  EXPECT_EQ(stick->toqueId, 4);
  EXPECT_EQ(stick->position, Vec2(0.5f, 0));
  // A pause in mid-drag freezes the value at its last reading instead of clearing it; the move to
  // (0, 80) would have given 0.8.
  pause->GamePaused = true;
  script.TouchMove(4, Screen({0, 80}));
  Frames(1);
  EXPECT_EQ(stick->position, Vec2(0.5f, 0));
  pause->GamePaused = false;

  // Lock works inside the call: both values go to 0 and finger 4 loses the stick while still down,
  // so its later moves are ignored.
  stick->Lock();
  EXPECT_TRUE(stick->bloqueado);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  EXPECT_EQ(stick->position1, Vec2(0, 0));
  EXPECT_EQ(stick->toqueId, stick->amount);
  script.TouchMove(4, Screen({0, 90}));
  Frames(1);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  script.TouchEnd(4);
  Frames(1);
  Drag(1, {0, 0}, {50, 0});
  EXPECT_EQ(stick->toqueId, stick->amount);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  script.TouchEnd(1);
  Frames(1);

  stick->Unlock();
  EXPECT_FALSE(stick->bloqueado);
  EXPECT_EQ(stick->toqueId, stick->amount);
  Drag(2, {0, 0}, {0, 50});
  EXPECT_EQ(stick->toqueId, 2);
  EXPECT_EQ(stick->position, Vec2(0, 0.5f));
}

// Corregir (false) and Unlock (true) both repair a stick left to a vanished pointer.
class JoystickRepairTest : public JoystickTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Repairs, JoystickRepairTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unlock" : "Corregir"; });

TEST_P(JoystickRepairTest, OnAPhoneAStickOwnedByAVanishedPointerIsFreedWhenNoFingerIsDown) {
  Load({.phone = true});
  // A pointer that is no finger on the screen (the device lost it): the placement frees it.
  eventSystem.PointerDown(7, Screen({0, 0}));
  EXPECT_EQ(stick->toqueId, -1);
  eventSystem.PointerUp(7, Screen({0, 0}));

  // The same pointer while a finger rests on another control keeps the stick, until the repair
  // runs with no finger left.
  script.TouchBegin(0, Screen(kOtherControl));
  Frames(1);
  eventSystem.PointerDown(7, Screen({0, 0}));
  EXPECT_EQ(stick->toqueId, 7);
  script.TouchEnd(0);
  Frames(2);
  EXPECT_EQ(stick->toqueId, 7);
  if (GetParam()) {
    stick->Unlock();
  } else {
    stick->Corregir();
  }
  EXPECT_EQ(stick->toqueId, -1);
  Drag(1, {0, 0}, {0, 50});
  EXPECT_EQ(stick->toqueId, 1);
  EXPECT_NEAR(stick->position.y, 0.5f, 1e-5f);
}

// A desktop pointer such as the mouse has no finger on the screen, so the absence of touches does
// not show that the owner is gone. Pointer 7 keeps the stick until its own release.
TEST_F(JoystickTest, OnTheDesktopRepairsLeaveTheOwnerAlone) {
  Load();
  eventSystem.PointerDown(7, Screen({0, 0}));
  EXPECT_EQ(stick->toqueId, 7);
  stick->Corregir();
  stick->Unlock();
  EXPECT_EQ(stick->toqueId, 7);
  eventSystem.PointerUp(7, Screen({0, 0}));
  EXPECT_EQ(stick->toqueId, myJoystick::kDesktopFreePointer);
  Drag(3, {0, 0}, {0, 40});
  EXPECT_EQ(stick->toqueId, 3);
}

class JoystickPieceTest : public JoystickTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(BaseOrKnob, JoystickPieceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "base" : "knob"; });

// The loss is met in mid-drag: the next move finds the piece missing, clears the value and the
// owner, and later presses are refused, so the stick does not work on a destroyed piece.
TEST_P(JoystickPieceTest, APieceDestroyedAfterLoadingSwitchesTheStickOffAndSaysSo) {
  Load();
  engine::log::Capture log;
  Drag(5, {0, 0}, {50, 0});
  ASSERT_EQ(stick->toqueId, 5);
  ctx.world().Destroy(&(GetParam() ? base : knob)->object());
  Frames(1);
  script.TouchMove(5, Screen({0, 60}));
  Frames(1);
  EXPECT_TRUE(log.Contains("a piece of the stick is gone; the stick is off"));
  EXPECT_EQ(stick->position, Vec2(0, 0));
  EXPECT_EQ(stick->toqueId, stick->amount);
  script.TouchEnd(5);
  Frames(1);
  Drag(6, {0, 0}, {50, 0});
  EXPECT_EQ(stick->toqueId, stick->amount);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  script.TouchEnd(6);
  Frames(1);
}

// Without a radius the usual division would be by zero: 60 / 0 is infinite and 0 / 0 is not a
// number, and either would spread to the knob's position.
TEST_F(JoystickTest, ABaseOfZeroWidthGivesAZeroValue) {
  Load({.baseWidth = 0});
  EXPECT_EQ(stick->radio, 0);
  Drag(0, {0, 0}, {60, 30});
  EXPECT_EQ(stick->position, Vec2(0, 0));
  EXPECT_EQ(stick->position1, Vec2(0, 0));
  EXPECT_FALSE(std::isnan(KnobPosition().x));
}

TEST_F(JoystickTest, ASceneCallThatIsNoPointerEventIsIgnored) {
  Load();
  engine::log::Capture log;
  // True means that the call was dispatched, not that the argument suited it. The stick checks the
  // argument itself and keeps its state, so the next real press works.
  EXPECT_TRUE(engine::InvokeMethod(*stick, "OnPointerDown", engine::Value(3)));
  EXPECT_TRUE(log.Contains("myJoystick.OnPointerDown: the argument is not a pointer event"));
  EXPECT_EQ(stick->toqueId, stick->amount);
  Drag(3, {0, 0}, {0, 40});
  EXPECT_EQ(stick->toqueId, 3);
}

}  // namespace
}  // namespace cumbre::test
