// The player controller on the male character template, spawned by the game manager in a map
// scene with the real touch controls: the joystick driven by scripted touches, the action
// buttons, the alignment, a floor, vaultable walls and the main camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera/OrbitRig.h"
#include "camera/RigCameraControl.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Assets.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "player/Posicionar.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/interactuar.h"
#include "player/motor.h"
#include "player/step.h"
#include "tests/fixtures/player/Course.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

// Stands in for a usable object: counts the "Interactuar" messages it gets.
class PickupProbe : public engine::Component {
 public:
  // The counter is the only trace of a use, so a test can tell no use, one use and a repeated one
  // apart.
  void Interactuar() { ++uses; }
  int uses = 0;
  // Registers the method under the name "Interactuar", so a message sent by name can find it;
  // without this the probe's counter would stay at 0.
  static void Describe(engine::TypeBuilder<PickupProbe>& t) {
    t.Method("Interactuar", &PickupProbe::Interactuar);
  }
};

constexpr int kUiLayer = 5;
// The drag goes straight up with no sideways part, which is why the walking test can expect
// "horizontal" to stay near 0.
constexpr Vec2 kStickForward{0, 80};

class ControladorTest : public TouchFixture {
 protected:
  // Builds the scene with the aligner, the camera and the rig wired into the game manager, then
  // runs 20 frames so that the character settles on the floor. `spawn` is read only after that, so
  // it is the resting position. AddWall and the moves in the tests are measured from it, so Start
  // has to come first.
  void Start(bool phone = true) {
    // The probe type is registered before the scene is built, so a test can add it to an object
    // later.
    engine::Registry::Global().Register<PickupProbe>();
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [this](MapScene& s, engine::World& w) {
      align = w.CreateObject("Align")->AddComponent<Posicionar>();
      s.game->posicionar = align;
      s.game->mt = w.CreateObject("Metodos")->AddComponent<Metodos>();
      camera = MainCamera(w, {10, 1.6f, -2});
      s.game->MainCamara = &camera->transform();
      rigControl = w.CreateObject("Rig Control")->AddComponent<RigCameraControl>();
      rigControl->rig = w.CreateObject("Rig")->AddComponent<OrbitRig>();
      s.game->rigCameraControl = rigControl;
    });
    Build({.phone = phone}, std::move(options));
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    anim = control->anim.get();
    mover = character->GetComponent<engine::CharacterMover>();
    Frames(20);
    ASSERT_TRUE(mover->isGrounded());
    spawn = Position();
  }

  Vec3 Position() const { return character->transform().position(); }
  float Param(const char* name) const { return anim->GetFloat(name); }
  // The parameter's name is taken from the controller. The tests below see it settle near 0 at
  // rest, 1 walking and 2 running, with values in between while it is damped.
  float Mode() const { return anim->GetFloat(control->parametro); }
  bool InState(const char* state) const { return anim->GetCurrentStateInfo(0).IsName(state); }
  // Steps until `done` holds and returns the number of frames it took. The condition is checked
  // before each step, so one that already holds costs 0 frames. A condition first met on the very
  // last step still returns `limit`, so callers that assert a result below the limit count that as
  // too late.
  template <class F>
  int FramesUntil(F done, int limit) {
    int frames = 0;
    for (; !done() && frames < limit; ++frames) ctx.Step(kDt);
    return frames;
  }
  // The distance is along +z from `spawn`, the way the character walks when the stick is pushed
  // forward. With `tagged` false the wall is the same but for its obstacle tag.
  obstaculo* AddWall(float distanceAhead, bool tagged = true) {
    engine::World::Construction construction(ctx.world());
    return Obstacle(ctx.world(), spawn.x, spawn.z + distanceAhead, tagged);
  }
  // The finger is left down, so the push lasts until the test ends touch 0.
  void HoldStickForward() { Drag(0, {0, 0}, kStickForward); }
  void Teleport(Vec3 position) {
    character->GetComponent<engine::Rigidbody>()->SetPosition(position);
  }

  // These pointers do not own what they point to and are null until Start has run.
  inputMobile* buttons = nullptr;
  RigCameraControl* rigControl = nullptr;
  Posicionar* align = nullptr;
  engine::Camera* camera = nullptr;
  engine::Object* character = nullptr;
  controlador* control = nullptr;
  engine::Animator* anim = nullptr;
  engine::CharacterMover* mover = nullptr;
  Vec3 spawn{0};
};

// Nobody else is in the game here, so the character must count as the player's own: it transmits,
// is no remote copy and keeps its name tag off.
TEST_F(ControladorTest, IdlesOnTheGroundAndHidesTheNameTagSinglePlayer) {
  Start();
  EXPECT_TRUE(InState("Reposo"));
  EXPECT_TRUE(anim->GetBool("onGround"));
  EXPECT_TRUE(control->grounded());
  EXPECT_FLOAT_EQ(Mode(), 0);
  EXPECT_FALSE(control->canvasName->object().activeSelf());
  EXPECT_TRUE(control->transmitir);
  EXPECT_FALSE(control->IsRemoteCopy());
}

// The blends are damped and approach their targets gradually, so the test gives them 60 frames,
// one second, and compares with a tolerance instead of exactly.
TEST_F(ControladorTest, TheStickWalksAndItsReleaseStops) {
  Start();
  HoldStickForward();
  Frames(60);
  EXPECT_NEAR(Mode(), 1, 0.05f);
  EXPECT_GT(Param("vertical"), 0.8f);
  EXPECT_NEAR(Param("horizontal"), 0, 0.01f);
  EXPECT_TRUE(InState("Caminar"));
  EXPECT_GT(Position().z, spawn.z + 1);
  script.TouchEnd(0);
  Frames(60);
  EXPECT_NEAR(Mode(), 0, 0.02f);
  EXPECT_NEAR(Param("vertical"), 0, 0.02f);
  EXPECT_TRUE(InState("Reposo"));
}

// Running needs no stick here. The mode climbs from 0 towards 2, and "correr" has to stay at 0
// until the mode has passed 1.5.
TEST_F(ControladorTest, RunDampsTheRunBlendOnlyAboveTheRunThreshold) {
  Start();
  buttons->Correr(true);
  float previousMode = Mode();
  int firstRunFrame = -1;
  // Stops at the first frame in which "correr" moves. The mode compared is the one from the end of
  // the frame before, since that is the value the controller starts the frame with; 90 frames
  // without a change leave firstRunFrame at -1 and fail the assertion below.
  for (int frame = 0; frame < 90 && firstRunFrame < 0; ++frame) {
    ctx.Step(kDt);
    if (Param("correr") > 0) {
      firstRunFrame = frame;
      EXPECT_GT(previousMode, 1.5f);
    }
    previousMode = Mode();
  }
  ASSERT_GE(firstRunFrame, 0);
  Frames(60);
  EXPECT_NEAR(Mode(), 2, 0.05f);
  EXPECT_NEAR(Param("correr"), 1.2f, 0.05f);
  EXPECT_TRUE(InState("Correr"));
  buttons->Correr(false);
  Frames(60);
  EXPECT_NEAR(Param("correr"), 0, 0.02f);
  EXPECT_NEAR(Mode(), 0, 0.02f);
}

// While `mascara` is set, releasing the crouch button does not reach the animator. The button's
// state is not lost: once the mask is cleared, the character stands up without another press.
TEST_F(ControladorTest, CrouchFollowsTheButtonUnlessAnActionHoldsIt) {
  Start();
  buttons->crouch = true;
  Frames(30);
  EXPECT_TRUE(anim->GetBool("agachado"));
  EXPECT_TRUE(InState("ReposoAgachado"));
  control->mascara = true;
  buttons->crouch = false;
  Frames(2);
  EXPECT_TRUE(anim->GetBool("agachado"));
  control->mascara = false;
  Frames(30);
  EXPECT_FALSE(anim->GetBool("agachado"));
  EXPECT_TRUE(InState("Reposo"));
}

// Forcing the ground changes only what the animator is told: the character is still more than 2
// units up one frame later. A landing holds "aterrizar" at 2 for at least 6 more frames and has
// cleared it, together with haciendo1, by the 14th. The last 30 frames show that standing on the
// floor does not start it again.
TEST_F(ControladorTest, AirborneIsNotGroundedUnlessForcedAndLandingPlaysOnce) {
  Start();
  Teleport(spawn + Vec3(0, 4, 0));
  Frames(2);
  EXPECT_FALSE(anim->GetBool("onGround"));
  control->forceGrounded = true;
  Frames(1);
  EXPECT_TRUE(anim->GetBool("onGround"));
  EXPECT_GT(Position().y, spawn.y + 2);
  control->forceGrounded = false;
  const int frames = FramesUntil([&] { return anim->GetInt("aterrizar") == 2; }, 120);
  ASSERT_LT(frames, 120);
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_TRUE(control->haciendo1);
  Frames(6);
  EXPECT_EQ(anim->GetInt("aterrizar"), 2);
  Frames(8);
  EXPECT_EQ(anim->GetInt("aterrizar"), 0);
  EXPECT_FALSE(control->haciendo1);
  Frames(30);
  EXPECT_EQ(anim->GetInt("aterrizar"), 0);
}

// The limit is strict on both sides: 8 and -8 leave the character still, while 8.01 gives rotarLR
// 2 and -8.01 gives 1. The command returns to 0 before the turn is over, so estaRotando is what
// tells whether a turn is still running; valorRotacion is back at 0 when it ends.
TEST_F(ControladorTest, TurnsOnTheSpotOnlyBeyondEight) {
  struct Row {
    float value;
    int rotarLR;
  };
  Start();
  for (const Row row : {Row{8, 0}, Row{-8, 0}, Row{8.01f, 2}, Row{-8.01f, 1}}) {
    SCOPED_TRACE(row.value);
    // A turn starts only from an idle state, so each row first waits for the turn of the row
    // before to fade out.
    FramesUntil([&] { return InState("Reposo"); }, 60);
    control->valorRotacion = row.value;
    Frames(1);
    EXPECT_FLOAT_EQ(Param("rotar"), row.value);
    EXPECT_EQ(anim->GetInt("rotarLR"), row.rotarLR);
    EXPECT_EQ(control->estaRotando, row.rotarLR != 0);
    if (row.rotarLR == 0) {
      // A value within the limit is not used up by a turn, so the test clears it itself before the
      // next row.
      control->valorRotacion = 0;
      continue;
    }
    Frames(9);
    EXPECT_EQ(anim->GetInt("rotarLR"), 0);
    EXPECT_TRUE(control->estaRotando);
    Frames(20);
    EXPECT_FALSE(control->estaRotando);
    EXPECT_FLOAT_EQ(control->valorRotacion, 0);
  }
}

// 20 is well beyond the limit of 8, so only the walking can be what refuses the turn.
TEST_F(ControladorTest, NoTurnOnTheSpotWhileWalking) {
  Start();
  HoldStickForward();
  Frames(20);
  control->valorRotacion = 20;
  Frames(1);
  EXPECT_EQ(anim->GetInt("rotarLR"), 0);
  EXPECT_FALSE(control->estaRotando);
}

// Each row starts the mode at 1.3, a value between the targets, so a single damped frame shows
// which case was taken: down towards 1 for a walk, up towards 2 for a run, further down towards 0
// for rest, and exactly 1.3 when no case writes it. The first row also sets `run` and `haciendo`,
// so it proves that forceToWalk is tested before both.
TEST_F(ControladorTest, LocomotionModeTakesTheFirstCaseThatHolds) {
  enum class Expect { Walk, Run, Rest, Keep };
  struct Row {
    const char* name;
    Vec2 stick;
    // The rows fill these flags by position, so a change of order here changes the meaning of each
    // row. The scripted action and the kept walk differ only in forzarCaminar, which turns a fall
    // towards rest into no change at all.
    bool run, haciendo, forzarCaminar, cargando, forceToWalk;
    Expect expect;
  };
  const std::vector<Row> rows{
      {"forced walk while running", {0, 0}, true, true, false, false, true, Expect::Walk},
      {"stick pushed", {0.5f, 1}, false, false, false, false, false, Expect::Walk},
      {"run", {0, 0}, true, false, false, false, false, Expect::Run},
      {"scripted action", {0, 1}, false, true, false, false, false, Expect::Rest},
      {"stick at rest", {0, 0}, false, false, false, false, false, Expect::Rest},
      {"run while carrying", {0, 0}, true, false, false, true, false, Expect::Keep},
      {"kept walk in an action", {0, 1}, false, true, true, false, false, Expect::Keep},
  };
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    stick->position = stick->position1 = row.stick;
    buttons->run = row.run;
    control->haciendo = row.haciendo;
    control->forzarCaminar = row.forzarCaminar;
    control->cargando = row.cargando;
    control->motor->forceToWalk = row.forceToWalk;
    anim->SetFloat(control->parametro, 1.3f);
    Frames(1);
    switch (row.expect) {
      case Expect::Walk:
        EXPECT_LT(Mode(), 1.3f);
        EXPECT_GT(Mode(), 1);
        break;
      case Expect::Run:
        EXPECT_GT(Mode(), 1.3f);
        break;
      case Expect::Rest:
        EXPECT_LT(Mode(), 1.3f);
        EXPECT_LT(Mode(), 1.25f);
        break;
      case Expect::Keep:
        EXPECT_FLOAT_EQ(Mode(), 1.3f);
        break;
    }
  }
}

// Follows a vault from start to end: the wall is seen, the jump arms the vault, and it fires once
// the walk has brought the character close enough. While it runs, the wall's collider is off so
// that the character can pass through, the aligner follows, and the wall's own `fuerza` scales the
// root motion. All three must be undone at the end, or the wall would stay open and later movement
// would keep the wrong scale.
TEST_F(ControladorTest, AVaultIsArmedByTheVaultJumpWithTheStickForwardAndFires) {
  Start();
  obstaculo* wall = AddWall(1.3f);
  HoldStickForward();
  EXPECT_TRUE(control->obstaculo);
  EXPECT_TRUE(InState("Reposo"));
  buttons->Saltar();
  ASSERT_TRUE(buttons->jumpObstacle);
  Frames(1);
  EXPECT_TRUE(control->vaultArmed());
  const int frames = FramesUntil([&] { return control->haciendo; }, 60);
  ASSERT_LT(frames, 60);
  EXPECT_FALSE(control->vaultArmed());
  EXPECT_EQ(anim->GetInt("accion"), 2);
  EXPECT_FALSE(wall->col[0]->enabled());
  EXPECT_TRUE(align->seguir);
  EXPECT_FLOAT_EQ(control->fuerzaRootPosition, wall->fuerza);
  // The vault state follows once the walk's cross-fade is over.
  const int entering = FramesUntil([&] { return InState("SaltarObstaculo"); }, 20);
  ASSERT_LT(entering, 20);
  Frames(1);
  EXPECT_TRUE(InState("SaltarObstaculo"));
  EXPECT_FALSE(control->transmitir);
  // Counts from the frame the vault fired: `entering` frames and one more have already run, so
  // this brings the total to 48. With `entering` at 6, for example, 41 frames are left. The 13
  // below make it 61, just past the 60 frames of one second.
  Frames(48 - entering - 1);  // 0.8 s in
  EXPECT_EQ(anim->GetInt("accion"), 0);
  EXPECT_TRUE(control->haciendo);
  Frames(13);  // 1 s in
  EXPECT_FALSE(control->haciendo);
  EXPECT_TRUE(wall->col[0]->enabled());
  EXPECT_FALSE(align->seguir);
  EXPECT_FLOAT_EQ(control->fuerzaRootPosition, 1);
  // The character has to end beyond the wall's centre, so a vault that plays but leaves it on the
  // near side fails.
  EXPECT_GT(Position().z, wall->transform().position().z + 0.15f);
}

TEST_F(ControladorTest, NoVaultWithoutTheVaultJump) {
  Start();
  AddWall(1.3f);
  HoldStickForward();
  Frames(40);  // walks into the wall with no vault jump
  EXPECT_FALSE(control->haciendo);
  EXPECT_FALSE(control->vaultArmed());
  EXPECT_LT(Position().z, spawn.z + 1.3f);
}

// Breaks one condition at a time while the vault jump stays requested. A refusal does not use the
// request up, so the vault arms as soon as the last obstacle to it is gone, with no second jump.
TEST_F(ControladorTest, TheVaultArmsOnlyWithTheStickForwardStandingAndEmptyHanded) {
  Start();
  AddWall(1.3f);
  // One frame lets the controller see the wall before the stick and the jump are set.
  Frames(1);
  stick->position1 = {0, 0};
  buttons->jumpObstacle = true;
  Frames(1);
  EXPECT_FALSE(control->vaultArmed());  // stick at rest, not running
  stick->position1 = {0, 1};
  buttons->crouch = true;
  Frames(1);
  EXPECT_FALSE(control->vaultArmed());
  buttons->crouch = false;
  control->cargando = true;
  Frames(1);
  EXPECT_FALSE(control->vaultArmed());
  control->cargando = false;
  Frames(1);
  EXPECT_TRUE(control->vaultArmed());
  stick->position1 = {0, 0};
  Frames(1);
  EXPECT_FALSE(control->vaultArmed());  // releasing the stick disarms
}

TEST_F(ControladorTest, AWallNotTaggedAsObstacleIsNeverVaulted) {
  Start();
  AddWall(1.3f, false);
  Frames(1);
  EXPECT_FALSE(control->obstaculo);
  stick->position1 = {0, 1};
  buttons->jumpObstacle = true;
  Frames(1);
  EXPECT_TRUE(control->vaultArmed());  // armed by any hit on the obstacle layer...
  // Leaves 0.8 between the character and the wall's centre. The landing test below makes the same
  // move with a tagged wall and does vault, so the distance is not what refuses here.
  control->transform().SetPosition(spawn + Vec3(0, 0, 0.5f));
  Frames(1);
  EXPECT_FALSE(control->haciendo);  // ...but only a tagged obstacle is vaulted
}

// At 2 units the wall lies between the two ray lengths; the tests above use 1.3, which the walking
// ray reaches.
TEST_F(ControladorTest, AnObstacleFartherThanTheWalkingRayIsSeenOnlyWhileRunning) {
  Start();
  AddWall(2);
  Frames(1);
  EXPECT_FALSE(control->obstaculo);
  buttons->run = true;
  Frames(1);
  EXPECT_TRUE(control->obstaculo);
}

// Half a second of walking takes the turn from 20 to under 2, and valorRotacion follows the damped
// value. A leftover turn therefore cannot start on the spot when the character stops.
TEST_F(ControladorTest, MovingDampsTheTurnBackToZero) {
  Start();
  HoldStickForward();
  Frames(30);
  anim->SetFloat("rotar", 20);
  Frames(30);
  EXPECT_LT(std::abs(Param("rotar")), 2);
  EXPECT_FLOAT_EQ(control->valorRotacion, Param("rotar"));
}

// The character stands on the floor with the stick at rest and a value beyond the limit, so the
// animator's state alone refuses the turn.
TEST_F(ControladorTest, NoTurnOnTheSpotOutsideTheIdleStates) {
  Start();
  anim->Play("Caer");
  control->valorRotacion = 20;
  Frames(1);
  EXPECT_EQ(anim->GetInt("rotarLR"), 0);
  EXPECT_FALSE(control->estaRotando);
}

// The walk's blend follows the stick only once the mode is in the walk's band.
TEST_F(ControladorTest, TheWalkBlendFollowsTheStickOnlyInTheWalkBand) {
  struct Row {
    float mode;
    bool follows;
  };
  Start();
  for (const Row row : {Row{0, false}, Row{1, true}, Row{1.8f, false}}) {
    SCOPED_TRACE(row.mode);
    anim->SetFloat(control->parametro, row.mode);
    // Cleared for each row, so a value above 0 can only come from the one frame that follows.
    anim->SetFloat("vertical", 0);
    stick->position = stick->position1 = {0, 1};
    Frames(1);
    EXPECT_EQ(Param("vertical") > 0, row.follows) << Param("vertical");
    stick->position = stick->position1 = {0, 0};
  }
}

// The fixture creates the rig without a target, so both handles must have been set while the scene
// started up.
TEST_F(ControladorTest, TheRigIsAimedAtTheCharactersCameraPivot) {
  Start();
  ASSERT_TRUE(control->pivotCam);
  EXPECT_EQ(rigControl->rig->follow.get(), control->pivotCam.get());
  EXPECT_EQ(rigControl->rig->lookAt.get(), control->pivotCam.get());
}

// The jump is what drops the request here. The button is found through the pack for a character on
// foot and the name "pickup", so both must match for it to be hidden.
TEST_F(ControladorTest, WhenTheUseRequestIsDroppedThePickupButtonHides) {
  Start();
  engine::Image* button = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    button = Rect("Pickup", canvas, {300, 200}, {60, 60})->object().AddComponent<engine::Image>();
  }
  PackBoton pack;
  pack.id = PackBoton::kOnFoot;
  Boton pickup;
  pickup.idName = "pickup";
  pickup.button = button;
  pack.botones = {pickup};
  buttons->packBot = {pack};
  buttons->jump = true;
  Frames(1);
  EXPECT_FALSE(button->object().activeSelf());
}

TEST_F(ControladorTest, NoVaultWhileALandingPlays) {
  Start();
  AddWall(1.3f);
  Frames(1);
  // A landing in progress does not keep the vault from arming, only from firing.
  control->haciendo1 = true;
  stick->position1 = {0, 1};
  buttons->jumpObstacle = true;
  Frames(1);
  ASSERT_TRUE(control->vaultArmed());
  control->transform().SetPosition(spawn + Vec3(0, 0, 0.5f));
  Frames(1);
  EXPECT_FALSE(control->haciendo);
  control->haciendo1 = false;
  Frames(1);
  EXPECT_TRUE(control->haciendo);  // the same vault goes once the landing is over
}

// A scene change during a vault takes the game manager away while the vault waits.
TEST_F(ControladorTest, AVaultOutlivesTheGameManager) {
  Start();
  AddWall(1.3f);
  HoldStickForward();
  buttons->Saltar();
  ASSERT_LT(FramesUntil([&] { return control->haciendo; }, 60), 60);
  ctx.world().Destroy(&scene->game->object());
  // 70 frames go past the one second a vault takes, so its ending runs with no game manager left
  // and must still clear `haciendo`.
  Frames(70);
  EXPECT_FALSE(ManageGame::mg.get());
  EXPECT_FALSE(control->haciendo);
}

class ControladorTapTest : public ControladorTest {
 protected:
  void StartWithPickup(const std::string& tag = "pickup") {
    Start(true);
    engine::World::Construction construction(ctx.world());
    // The crate stands on the main camera's axis, at the same x and height and 2.6 further along
    // z, so a tap at the centre of the screen points at it.
    auto* box = Box(ctx.world(), "Crate", {10, 1.6f, 0.6f}, {0.5f, 0.5f, 0.5f}, kLayerPickUp, tag);
    probe = box->object().AddComponent<PickupProbe>();
  }
  // Uses touch 3, apart from the stick's touch 0. The extra frame after the release lets the
  // controller handle it, and it counts towards the tap's length: 14 held frames and this one make
  // 15, or 0.25 s.
  void Tap(int heldFrames, Vec2 screen = kScreenCentre) {
    script.TouchBegin(3, screen);
    Frames(heldFrames);
    script.TouchEnd(3, screen);
    Frames(1);
  }
  PickupProbe* probe = nullptr;
};

TEST_F(ControladorTapTest, AShortTapOnAPickupUsesIt) {
  StartWithPickup();
  Tap(5);
  EXPECT_EQ(probe->uses, 1);
}

TEST_F(ControladorTapTest, ALongTapOrATapWhileJumpingPicksNothing) {
  StartWithPickup();
  Tap(14);  // 0.25 s
  EXPECT_EQ(probe->uses, 0);
  buttons->jump = true;
  Tap(2);
  EXPECT_EQ(probe->uses, 0);
}

// Each row sets one thing that forbids the tap. The character is held on the floor (grounded by
// force, and with a jump that does not lift it), so that only the flag itself can refuse.
TEST_F(ControladorTapTest, ATapPicksNothingWhileAnyActionForbidsIt) {
  StartWithPickup();
  control->forceGrounded = true;
  mover->jumpBaseHeight = 0;
  mover->extraJumpPower = 0;
  const std::pair<const char*, bool*> rows[] = {
      {"jumping", &buttons->jump},
      {"vault jump", &buttons->jumpObstacle},
      {"carrying", &control->cargando},
      {"masked action", &control->mascara},
  };
  for (const auto& [name, flag] : rows) {
    SCOPED_TRACE(name);
    *flag = true;
    Tap(2);
    EXPECT_EQ(probe->uses, 0);
    *flag = false;
    // A flag such as the jump can leave the character in the air or in a landing, which would
    // refuse the next tap too. Waiting for both to end makes the second tap prove that the cleared
    // flag was the only thing in the way.
    FramesUntil([&] { return mover->isGrounded() && !control->haciendo1; }, 120);
    Tap(2);
    EXPECT_EQ(probe->uses, 1);
    probe->uses = 0;
  }
}

TEST_F(ControladorTapTest, ATapThatStartsOnAButtonPicksNothing) {
  StartWithPickup();
  {
    engine::World::Construction construction(ctx.world());
    // Lies at the centre of the canvas, over the crate, so the tap that would otherwise use the
    // crate begins on the button.
    engine::RectTransform* button = Rect("Button", canvas, {0, 0}, {60, 60});
    button->object().SetLayer(kUiLayer);
    button->object().AddComponent<engine::Image>();
  }
  Tap(2);
  EXPECT_EQ(probe->uses, 0);
}

// The crate is on the same layer and in the same place as in the tap that works; only its tag
// differs.
TEST_F(ControladorTapTest, OnlyObjectsTaggedPickupAreUsed) {
  StartWithPickup("Untagged");
  Tap(2);
  EXPECT_EQ(probe->uses, 0);
}

// The test gives the character nothing that could answer the request, so both the button's flag
// and the controller's must be cleared within a frame instead of staying set.
TEST_F(ControladorTest, WithoutAnInteractionCheckTheUseRequestIsDropped) {
  Start();
  buttons->accion = true;
  control->interactuar = true;
  Frames(1);
  EXPECT_FALSE(buttons->accion);
  EXPECT_FALSE(control->interactuar);
}

// On a phone with no finger down, Reset also frees a stick left to a pointer that is gone.
TEST_F(ControladorTest, ResetFreesALeftOverStickOnlyOnAPhoneWithNoFingerDown) {
  struct Row {
    bool phone;
    bool fingerDown;
    bool freed;
  };
  for (const Row row : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "phone " << row.phone << " finger " << row.fingerDown);
    // Only the first row builds the scene. The later ones reuse it, which is why the platform is
    // set again for each row.
    if (!stick) Start(row.phone);
    script.SetPlatform({.isPhone = row.phone, .isTouchScreen = row.phone});
    Frames(1);
    // This finger rests on another control, so it counts as a finger down without touching the
    // stick.
    script.TouchBegin(0, Screen(kOtherControl));
    Frames(1);
    // Pointer 7 goes straight to the event system and has no scripted touch behind it, so the
    // stick is held by a pointer that no finger on the screen accounts for.
    eventSystem.PointerDown(7, Screen({0, 0}));
    ASSERT_EQ(stick->toqueId, 7);
    if (!row.fingerDown) {
      script.TouchEnd(0);
      Frames(2);
    }
    control->Reset();
    EXPECT_EQ(stick->toqueId, row.freed ? myJoystick::kPhoneFreePointer : 7);
    // Lets go of the stick in the rows where Reset left it held, so the next row can take it
    // again.
    eventSystem.PointerUp(7, Screen({0, 0}));
    if (row.fingerDown) script.TouchEnd(0);
    Frames(1);
  }
}

// Every value is first set away from its resting state, and no frame runs before Reset, so only
// Reset itself can have restored them. A new flag that a scripted action sets should be added to
// both halves.
TEST_F(ControladorTest, ResetEndsAScriptedAction) {
  Start();
  {
    engine::World::Construction construction(ctx.world());
    control->pasos = character->AddComponent<step>();
  }
  anim->SetBool("forceToStand", true);
  control->fuerzaRootPosition = 3;
  control->restaurarRotacion = control->conRotacion = true;
  control->haciendo = control->haciendo1 = true;
  buttons->block = buttons->blockCrouch = true;
  control->pasos->forzarPasos = true;
  control->motor->isThrowingAway = control->motor->noGravedad = true;
  stick->bloqueado = true;
  control->Reset();
  EXPECT_FALSE(anim->GetBool("forceToStand"));
  EXPECT_FLOAT_EQ(control->fuerzaRootPosition, 1);
  EXPECT_FALSE(control->restaurarRotacion || control->conRotacion);
  EXPECT_FALSE(control->haciendo || control->haciendo1);
  EXPECT_FALSE(buttons->block || buttons->blockCrouch);
  EXPECT_FALSE(control->pasos->forzarPasos);
  EXPECT_FALSE(control->motor->isThrowingAway || control->motor->noGravedad);
  EXPECT_FALSE(stick->bloqueado);
}

}  // namespace
}  // namespace cumbre::test
