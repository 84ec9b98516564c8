// The camera's drag control, driven through the real input path: scripted touches (or the
// mouse) on a 1920x1080 screen, the interface hit test of the scene's Metodos, and the saved
// sensitivity, turning an orbit rig.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "camera/OrbitRig.h"
#include "camera/cam.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "frame/Metodos.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {
namespace {

using engine::Vec2;

// One frame at 60 a second. Counts such as Frames(20) are therefore about a third of a second of
// smoothing.
constexpr float kDt = 1.0f / 60;
// The divisor for both drag axes: the vertical step is also measured against the screen width, so
// 40 pixels up gives 40 / 1920 * 100 = 2.083.
constexpr float kWidth = 1920;
constexpr int kUiLayer = 5;
// Inside the drag area (the right half less 50 pixels on every side: x 1010..1870).
constexpr Vec2 kInArea{1400, 500};
// Not zero, so the tests compare against it through Turned() and never read the axis as a turn by
// itself.
constexpr float kStartYaw = 100;

// Build() makes a complete client and steps it once, so a test starts with the camera's area,
// sensitivity and local player already set. A test then scripts touches, steps frames and reads
// the results from `view` (the drag state) and `rig` (the angles). Every test has to call Build()
// first, because the pointers below are null until then.
class CamTest : public ::testing::Test {
 public:
  // Types are registered once per fixture and not in Build(), which the table tests call several
  // times.
  CamTest() {
    RegisterGameTypes();
    engine::RegisterUiTypes();
  }

  // A fresh client each time, so table cases do not share a scene.
  void Build(bool phone = true, std::optional<float> savedSensitivity = {}) {
    // Torn down in reverse order of creation: the scene was built on the old context and the scope
    // refers to it, so both must go before the next line replaces the client.
    scene.reset();
    scope.reset();
    client = std::make_unique<engine::Context>();
    scope.emplace(*client);
    engine::Context& ctx = *client;
    script = &engine::Input::Of(ctx).UseScripted();
    script->SetPlatform({.isPhone = phone, .isTouchScreen = phone});
    engine::Screen::Of(ctx).SetSize(1920, 1080);
    scene = std::make_unique<MapScene>(ctx);
    scene->save->datos = {{"sensibilidad", PlayerPrefsData::kFloat}};
    // Written before the first step, because that is when the camera reads it.
    if (savedSensitivity) ctx.prefs().SetFloat("sensibilidad", *savedSensitivity);
    engine::World& world = ctx.world();
    {
      // The block ends before the step below, so the first tick runs on objects whose links, such
      // as freeLookRig and the game's pause and health, are already filled in.
      engine::World::Construction construction(world);
      scene->game->mt = world.CreateObject("Metodos")->AddComponent<Metodos>();
      pause = world.CreateObject("Pause")->AddComponent<pausa>();
      scene->game->ps = pause;
      health = world.CreateObject("Health")->AddComponent<playerHealth>();
      scene->game->ph = health;
      canvas = world.CreateObject("Canvas");
      canvas->AddComponent<engine::RectTransform>();
      canvas->AddComponent<engine::Canvas>();
      // Both panels lie wholly inside the drag area (x 1650..1750 and 1150..1250, y 850..950), so
      // only the tag can make a touch on them behave differently.
      Panel("Button", "Hud", {1700, 900});
      Panel("Backdrop", "Untagged", {1200, 900});
      engine::Object* camera = world.CreateObject("Camera");
      rig = camera->AddComponent<OrbitRig>();
      rig->horizontalAxis = kStartYaw;
      view = camera->AddComponent<cam>();
      view->freeLookRig = rig;
    }
    ctx.Step(kDt);
  }

  // A 100x100 interface panel centred on a screen point.
  void Panel(const std::string& name, const std::string& tag, Vec2 at) {
    engine::Object* o = client->world().CreateObject(name, canvas);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({100, 100});
    // Anchors count from the middle of the screen: (1700, 900) becomes (740, 360).
    rect->SetAnchoredPosition(at - Vec2(960, 540));
    o->AddComponent<engine::Image>();
    o->SetTag(tag);
    o->SetLayer(kUiLayer);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) client->Step(kDt);
  }
  // A finger down at `from`, moved by `step` on each of `moves` frames, then held.
  void Drag(int finger, Vec2 from, Vec2 step, int moves) {
    // The touch gets a frame of its own before it moves, so a drag takes moves + 1 frames. The
    // finger stays down afterwards, and the caller ends it if the test needs that.
    script->TouchBegin(finger, from);
    Frames(1);
    Vec2 at = from;
    for (int i = 0; i < moves; ++i) {
      at += step;
      script->TouchMove(finger, at);
      Frames(1);
    }
  }
  // How far the rig turned from its start.
  float Turned() const { return rig->horizontalAxis - kStartYaw; }

  // The order of the members matters: they are destroyed from last to first, so the scene goes
  // before the scope and the scope before the client.
  std::unique_ptr<engine::Context> client;
  std::optional<engine::ContextScope> scope;
  engine::ScriptedInput* script = nullptr;
  std::unique_ptr<MapScene> scene;
  pausa* pause = nullptr;
  playerHealth* health = nullptr;
  engine::Object* canvas = nullptr;
  OrbitRig* rig = nullptr;
  cam* view = nullptr;
};

TEST_F(CamTest, FirstTickSetsTheDeadSquareTheAreaAndTheLocalPlayer) {
  Build();
  EXPECT_NEAR(view->AmountBeforeMove, 9.142857f, 1e-4f);
  // The right half starts at 960. With the margin it starts at 1010, is 960 - 100 = 860 wide and
  // 1080 - 100 = 980 high.
  EXPECT_EQ(view->touchArea, (engine::Rect{1010, 50, 860, 980}));
  EXPECT_EQ(view->toqueId, cam::kNoFinger);
  EXPECT_EQ(view->pv.get(), scene->game->jugador->GetComponent<engine::net::NetworkView>());
  EXPECT_FLOAT_EQ(view->sensibilidad, cam::kDefaultSensitivity);
}

// `from` decides whether the drag counts. `to` only gives the direction and length of the slide.
struct StartCase {
  const char* name;
  Vec2 from;
  Vec2 to;
  bool spectator;
  bool turns;
};

// Several refused touches end inside the area, for example the one from x 600 to 1400, which shows
// that sliding in later does not start a drag.
TEST_F(CamTest, OnlyAFingerThatGoesDownInTheAreaAndOffTaggedInterfaceTurns) {
  const StartCase cases[] = {
      {"inside the area", kInArea, kInArea + Vec2(200, 0), false, true},
      {"over an untagged panel", {1200, 900}, {1400, 900}, false, true},
      {"over a tagged button", {1700, 900}, {1500, 900}, false, false},
      {"on the joystick's half, sliding right", {600, 500}, {1400, 500}, false, false},
      {"in the right margin", {1900, 500}, {1700, 500}, false, false},
      {"in the right margin while spectating", {1900, 500}, {1700, 500}, true, true},
      {"in the bottom margin", {1400, 20}, {1600, 20}, false, false},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    view->Espectador = c.spectator;
    // The area is worked out during a tick, so the spectator flag needs one frame to take effect
    // before the finger goes down.
    Frames(1);
    // Each step is a quarter of the way, at least 50 pixels, well outside the dead square of about
    // 9.14.
    Drag(0, c.from, (c.to - c.from) / 4.0f, 4);
    Frames(20);
    EXPECT_EQ(Turned() != 0, c.turns) << "turned " << Turned();
    script->TouchEnd(0);
    Frames(1);
  }
}

// The square is measured from where the finger went down, the step from the previous frame. A move
// of 9 stays under 9.14, and 10 leaves the square but yields only 10 - 9 = 1 pixel. Going back to
// 2 would be a step of -8, yet it is inside again and x keeps its value. At (2, 40) the vertical
// distance alone is enough, so both axes are read anew: 0 across and 40 up.
TEST_F(CamTest, TheFirstMoveInsideTheDeadSquareDoesNotTurnAndLeavingItDoes) {
  Build();
  Drag(0, kInArea, {9, 0}, 1);
  EXPECT_TRUE(view->presionado);
  EXPECT_EQ(view->x, 0);
  script->TouchMove(0, kInArea + Vec2(10, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(view->x, 1 / kWidth * 100);
  // Back inside the square: the last step is kept.
  script->TouchMove(0, kInArea + Vec2(2, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(view->x, 1 / kWidth * 100);
  script->TouchMove(0, kInArea + Vec2(2, 40));
  Frames(1);
  EXPECT_FLOAT_EQ(view->x, 0);
  EXPECT_FLOAT_EQ(view->y, 40 / kWidth * 100);
}

TEST_F(CamTest, DraggingRightTurnsRightAndDraggingUpLowersTheView) {
  Build();
  const float pitch = rig->verticalAxis;
  Drag(0, kInArea, {30, 20}, 5);
  Frames(10);
  EXPECT_GT(Turned(), 0);
  EXPECT_LT(rig->verticalAxis, pitch);
}

TEST_F(CamTest, TheTurnEasesInOneFrameLateAndSettlesOnTheStep) {
  Build();
  Drag(0, kInArea, {50, 0}, 1);
  // Smoothing runs before this frame's step is read.
  EXPECT_EQ(view->smoothX, 0);
  float previous = 0;
  for (int i = 0; i < 60; ++i) {
    script->TouchMove(0, kInArea + Vec2(50.0f * (i + 2), 0));
    Frames(1);
    EXPECT_GE(view->smoothX, previous);
    EXPECT_LE(view->smoothX, view->x + 1e-6f);
    previous = view->smoothX;
  }
  EXPECT_NEAR(view->smoothX, 50 / kWidth * 100, 1e-3f);
}

// The same drag with two saved sensitivities turns in their ratio.
TEST_F(CamTest, TheSavedSensitivityScalesTheTurn) {
  auto turnWith = [this](float sensitivity, float modifier) {
    Build();
    scene->save->SaveData("sensibilidad", sensitivity);
    // No frame runs between this event and the check below, so the camera has to reread the
    // setting while the event is being emitted.
    ManageEvent::Emit(&ManageEvent::UpdateSetting, "UpdateSetting");
    view->modifierSensibilityX = modifier;
    EXPECT_FLOAT_EQ(view->sensibilidad, sensitivity);
    Drag(0, kInArea, {40, 0}, 6);
    script->TouchEnd(0);
    // The smoothing goes on after the finger lifts. Letting it run out counts the whole turn,
    // which the ratios below depend on.
    Frames(40);
    return Turned();
  };
  const float base = turnWith(1, 1);
  EXPECT_GT(base, 0);
  EXPECT_NEAR(turnWith(2.5f, 1), 2.5f * base, 1e-3f);
  EXPECT_NEAR(turnWith(1, 3), 3 * base, 1e-3f);
}

TEST_F(CamTest, ASavedSensitivityIsReadAtTheFirstTick) {
  Build(true, 0.6f);
  EXPECT_FLOAT_EQ(view->sensibilidad, 0.6f);
}

// The first finger moves only sideways, so any value in y would have come from the second.
TEST_F(CamTest, ASecondFingerIsIgnoredAndALiftedDragNeedsANewTouch) {
  Build();
  Drag(0, kInArea, {20, 0}, 1);
  ASSERT_EQ(view->toqueId, 0);
  Drag(1, kInArea + Vec2(0, 200), {0, 50}, 2);
  EXPECT_EQ(view->toqueId, 0);
  EXPECT_EQ(view->y, 0);
  script->TouchEnd(0);
  Frames(1);
  EXPECT_FALSE(view->presionado);
  EXPECT_EQ(view->toqueId, cam::kNoFinger);
  EXPECT_EQ(view->x, 0);
  // Finger 1 is still down and moving, but it began during the other drag.
  script->TouchMove(1, kInArea + Vec2(0, 400));
  Frames(1);
  EXPECT_EQ(view->toqueId, cam::kNoFinger);
  EXPECT_EQ(view->y, 0);
}

// A cancel counts as a lift: one frame later the drag is released and its step is zero.
TEST_F(CamTest, ACancelledTouchEndsTheDrag) {
  Build();
  Drag(0, kInArea, {20, 0}, 2);
  script->TouchCancel(0);
  Frames(1);
  EXPECT_FALSE(view->presionado);
  EXPECT_EQ(view->x, 0);
}

// A plain function pointer, so the lambdas in the table cannot capture and get the fixture as an
// argument.
struct BlockCase {
  const char* name;
  void (*block)(CamTest&);
};

TEST_F(CamTest, BlockedPausedOrDeadClearsTheTurnAndHoldsTheRig) {
  const BlockCase cases[] = {
      {"blocked", [](CamTest& t) { t.view->bloqueado = true; }},
      {"paused", [](CamTest& t) { t.pause->GamePaused = true; }},
      {"dead", [](CamTest& t) { t.health->muerto = true; }},
      {"killed by a hit",
       [](CamTest&) {
         // Goes through the attack event instead of setting the flag, so the health component
         // itself has to mark the player dead.
         ManageEvent::Emit(&ManageEvent::AttackPlayer, "AttackPlayer", 100.0f,
                           engine::Vec3(0, 0, 1));
       }},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Drag(0, kInArea, {40, 0}, 3);
    ASSERT_GT(view->smoothX, 0);
    c.block(*this);
    // Taken after the block and before the next frame. The finger then jumps from 120 to 300
    // pixels, and the yaw must still match exactly.
    const float yaw = rig->horizontalAxis;
    script->TouchMove(0, kInArea + Vec2(300, 0));
    Frames(1);
    EXPECT_EQ(view->smoothX, 0);
    EXPECT_EQ(view->turnVelocityX, 0);
    EXPECT_EQ(rig->horizontalAxis, yaw);
    script->TouchEnd(0);
    Frames(1);
  }
}

TEST_F(CamTest, InARoomGameWithoutTheLocalPlayersViewNothingTurns) {
  Build();
  SaveLoad::multijugador.get() = true;
  // The first tick had filled this in, so it is cleared after Build(). The touch is then not even
  // taken up as a drag.
  view->pv = {};
  Drag(0, kInArea, {40, 0}, 4);
  Frames(10);
  EXPECT_FALSE(view->presionado);
  EXPECT_EQ(Turned(), 0);
}

TEST_F(CamTest, TheMouseDragsByTheMouseAxesOverTheWidth) {
  Build(false);
  script->SetMousePosition(kInArea);
  script->PressMouse();
  Frames(1);
  EXPECT_TRUE(view->presionado);
  script->SetMousePosition(kInArea + Vec2(30, 0));
  Frames(1);
  const float axis = 30 * engine::Input::kMouseAxisPerPixel;
  // The mouse uses a factor of 1000 on its axis value, where a touch uses 100 on pixels.
  EXPECT_FLOAT_EQ(view->x, axis / kWidth * 1000);
  script->ReleaseMouse();
  Frames(1);
  EXPECT_FALSE(view->presionado);
  EXPECT_EQ(view->x, 0);
  // In the release frame smoothing still runs towards the old x before that is cleared, so a
  // single moved frame is enough to turn the rig.
  Frames(20);
  EXPECT_GT(Turned(), 0);
}

// A source whose touches can vanish without an end, as a phone losing focus reports them.
class DroppingSource : public engine::InputSource {
 public:
  // One entry is used up per sample, and only its touches are read. Once the queue is empty the
  // finger is simply absent, with no Ended or Cancelled phase.
  std::deque<engine::InputFrame> frames;
  engine::InputFrame Sample() override {
    engine::InputFrame frame;
    frame.platform.isPhone = frame.platform.isTouchScreen = true;
    frame.mouse.present = false;
    if (frames.empty()) return frame;
    frame.touches = frames.front().touches;
    frames.pop_front();
    return frame;
  }
};

TEST_F(CamTest, ATouchThatVanishesWithoutAnEndStopsTheTurn) {
  Build();
  auto source = std::make_unique<DroppingSource>();
  // Taken before the pointer is moved into Input, which owns the source from then on. The object
  // itself stays where it is, so frames can still be queued.
  DroppingSource& drops = *source;
  engine::Input::Of(*client).SetSource(std::move(source));
  using engine::TouchPhase;
  auto touchFrame = [](engine::Touch touch) {
    engine::InputFrame frame;
    frame.touches = {touch};
    return frame;
  };
  drops.frames.push_back(touchFrame({0, TouchPhase::Began, kInArea, {0, 0}}));
  drops.frames.push_back(touchFrame({0, TouchPhase::Moved, kInArea + Vec2(40, 0), {40, 0}}));
  Frames(2);
  ASSERT_GT(view->x, 0);
  // The queue is empty now, so this is the first frame without the touch.
  Frames(1);
  EXPECT_FALSE(view->presionado);
  EXPECT_EQ(view->x, 0);
  Frames(60);
  EXPECT_LT(view->smoothX, 1e-3f);
}

// A device that reports a movement no screen can hold (an infinite or undefined position).
TEST_F(CamTest, ANonFiniteMovementFromTheDeviceLeavesTheRigFinite) {
  const float movements[] = {engine::kInfinity, -engine::kInfinity,
                             std::numeric_limits<float>::quiet_NaN()};
  for (const float movement : movements) {
    SCOPED_TRACE(movement);
    Build();
    auto source = std::make_unique<DroppingSource>();
    DroppingSource& drops = *source;
    engine::Input::Of(*client).SetSource(std::move(source));
    using engine::TouchPhase;
    // Used as both position and delta, so neither way of working out the step gives a finite
    // number.
    const Vec2 far{movement, movement};
    for (const engine::Touch touch : {engine::Touch{0, TouchPhase::Began, kInArea, {0, 0}},
                                      engine::Touch{0, TouchPhase::Moved, far, far}}) {
      engine::InputFrame frame;
      frame.touches = {touch};
      drops.frames.push_back(frame);
    }
    Frames(10);
    EXPECT_TRUE(std::isfinite(rig->horizontalAxis)) << rig->horizontalAxis;
    EXPECT_TRUE(std::isfinite(rig->verticalAxis)) << rig->verticalAxis;
    // Stricter than finite: the movement is dropped entirely, not clamped to some large turn.
    EXPECT_EQ(Turned(), 0);
  }
}

TEST_F(CamTest, SpectatingWidensTheAreaToTheFullScreenWidth) {
  struct Case {
    bool spectator;
    engine::Rect area;
  };
  // Only the width changes. The left edge stays at 1010, so the area runs to 2930 and takes in the
  // right margin.
  for (const Case c : {Case{false, {1010, 50, 860, 980}}, Case{true, {1010, 50, 1920, 980}}}) {
    SCOPED_TRACE(c.spectator ? "spectating" : "playing");
    Build();
    view->Espectador = c.spectator;
    Frames(1);
    EXPECT_EQ(view->touchArea, c.area);
  }
}

TEST_F(CamTest, TheHubsTrainEventReachesTheCameraWhileItIsActive) {
  Build();
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", true);
  EXPECT_TRUE(view->isOnTrain);
  // A disabled camera no longer receives the event, so the flag keeps the last value it got.
  view->SetEnabled(false);
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", false);
  EXPECT_TRUE(view->isOnTrain);
}

}  // namespace
}  // namespace cumbre::test
