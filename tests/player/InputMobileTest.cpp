// The touch action buttons, pressed as a player presses them: scripted touches reach the
// on-screen buttons through the event system, and the buttons' press and release edges call the
// component through their scene bindings. The character stands on real ground in the physics
// world; a stand-in for the player controller carries the flags the buttons read.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "audio/SoundManager.h"
#include "camera/cam.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "tests/fixtures/audio/SoundPlayer.h"
#include "tests/player/TouchScene.h"

namespace cumbre::test {
namespace {

using engine::Color;

// Pack gives both values to each Boton, and Lit and Normal compare an image with white at exactly
// this alpha. They must stay different, or a lit button could not be told from a dimmed one.
constexpr float kPress = 0.9f;
constexpr float kNormal = 0.4f;
constexpr int kJumpFrames = 12;  // 0.2 s of 1/60 s frames

// Where each button sits, in front of the stick's touch area on the right of the screen.
struct ButtonLayout {
  int pack;
  const char* key;
  // A canvas position. Piece places the image here, and Hold turns the same point into a touch
  // through Screen, so moving a button moves the finger with it.
  Vec2 at;
  const char* onPress;
  const char* onRelease;  // null: the release does nothing
  bool withArgument;      // press sends true, release false
};
// Pack, Wire and LayoutOf all read this table, so a new row gets its image, bindings and touch
// point together. Rows in a column are 70 apart and the pieces are 60 by 60, which leaves a gap of
// 10, so a touch at one centre cannot land on a neighbour. The "leave" row has no edge methods
// because Wire binds it to the click instead.
const ButtonLayout kButtons[] = {
    {PackBoton::kOnFoot, "jump", {300, -250}, "Saltar", nullptr, false},
    {PackBoton::kOnFoot, "run", {300, -180}, "Correr", "Correr", true},
    {PackBoton::kOnFoot, "pickup", {300, -110}, "PickUpAlpha", "PickUpAlpha", true},
    {PackBoton::kOnFoot, "savepoint", {300, -40}, "SaveLocation", "SaveLocation", true},
    {PackBoton::kOnFoot, "loadpoint", {300, 30}, "LoadLocation", "LoadLocation", true},
    {PackBoton::kTurret, "shoot", {200, -250}, "ShootTurret", "ShootTurret", true},
    {PackBoton::kTurret, "nextCam", {200, -180}, "NextCam", "NextCam", true},
    {PackBoton::kTurret, "leave", {200, -110}, nullptr, nullptr, false},
};

// Idle, and a walk the stand-in controller switches to with the bool "walking".
constexpr const char* kController = R"({
  "name": "Hero",
  "parameters": [{"name": "jump", "type": "trigger"}, {"name": "walking", "type": "bool"}],
  "layers": [{"name": "Base",
    "states": [{"name": "Reposo", "length": 1, "loop": true},
               {"name": "Caminar", "length": 1, "loop": true}],
    "transitions": [{"from": "Reposo", "to": "Caminar",
                     "conditions": [{"parameter": "walking", "mode": "if"}]}]}]})";

// Every character template gets a body on the ground, an animator and the controller stand-in.
void GiveBodies(MapScene& scene) {
  for (engine::Object* t : scene.templates) {
    auto* capsule = t->AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    // Half of the 1.8 height, so the capsule's lowest point is at the object's origin and the
    // character's position is where its feet are.
    capsule->center = {0, 0.9f, 0};
    t->AddComponent<engine::Rigidbody>();
    t->AddComponent<engine::CharacterMover>();
    t->AddComponent<engine::Animator>();
    t->AddComponent<controlador>();
  }
}

// Each test calls Play first: until then the pointers below are null and the image maps are empty.
// Tests then drive fingers or keys, step frames, and read the component's flags, the button
// colours and the captured journal.
class InputMobileTest : public TouchFixture {
 protected:
  InputMobileTest() {
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimTypes();
    ctx.journal().SetSink([this](const nlohmann::json& record) { journal.push_back(record); });
  }
  // The scene's teardown journals too, after the clock it reads is gone.
  ~InputMobileTest() override { ctx.journal().SetSink({}); }

  // The scene, with the buttons in packs 1 and 2 (or none), stepped until the character stands.
  void Play(bool phone = false, bool withPacks = true) {
    Build({.phone = phone}, {.configure = GiveBodies});
    engine::World& world = ctx.world();
    {
      engine::World::Construction construction(world);
      ground = world.CreateObject("Ground")->AddComponent<engine::BoxCollider>();
      ground->size = {40, 1, 40};
      // The box is 1 high and centred at -0.5, so its top face is at y = 0. Centred on x = 10 and
      // 40 wide, it reaches from -10 to 30, well around the character at x = 10.
      ground->transform().SetPosition({10, -0.5f, 0});
      sound = SoundPlayer(world, "Sound");
      // One male clip lets a test name the exact sound. The two female clips mean a test has to
      // accept either.
      sound->jumpMale = {Clip("male jump")};
      sound->jumpFemale = {Clip("female jump"), Clip("female jump 2")};
      scene->game->sm = sound;
      camera = world.CreateObject("Camera")->AddComponent<cam>();
      buttons = world.CreateObject("Buttons")->AddComponent<inputMobile>();
      if (withPacks)
        buttons->packBot = {Pack("on foot", PackBoton::kOnFoot),
                            Pack("turret", PackBoton::kTurret)};
      // Runs after the packs are built: Wire reuses the images that Pack stored in `images`. In
      // the other order the Button would sit on one image and the pack would light another.
      for (const ButtonLayout& layout : kButtons) Wire(layout);
      scene->game->inputMobile = buttons;
    }
    character = scene->game->jugador->GetComponent<controlador>();
    character->anim = character->GetComponent<engine::Animator>();
    character->anim->SetController(
        engine::LoadController(nlohmann::json::parse(kController), "Hero.json"));
    character->camara = camera;
    // Time for the character to settle on the ground. The fixture never sets `buttons->control`
    // itself; the first check below makes sure it points at this character before a test relies on
    // it.
    Frames(4);
    ASSERT_EQ(buttons->control.get(), character);
    ASSERT_TRUE(character->GetComponent<engine::CharacterMover>()->isGrounded());
    // Drops what was recorded during setup, so the counts in the tests start from zero.
    journal.clear();
  }

  static engine::AssetRef<engine::AudioClip> Clip(const std::string& name) {
    return {name, std::make_shared<engine::AudioClip>(engine::AudioClip{name, 0.5f})};
  }

  // Builds the pack's images and captions from the table rows with this id and keeps pointers to
  // them in `images` and `captions`. The entries follow the table's order, so "jump" is the first
  // of the on-foot pack.
  PackBoton Pack(const std::string& name, int id) {
    PackBoton pack{name, id, 1, {}};
    for (const ButtonLayout& layout : kButtons) {
      if (layout.pack != id) continue;
      engine::Image* image = Piece(layout.key, canvas, layout.at, {60, 60});
      image->raycastTarget = true;
      engine::Object* caption =
          ctx.world().CreateObject(std::string(layout.key) + " text", &image->object());
      caption->AddComponent<engine::RectTransform>();
      auto* text = caption->AddComponent<engine::Text>();
      // The caption lies over its button; if it took part in raycasts it could catch the touch
      // meant for the image.
      text->raycastTarget = false;
      images[layout.key] = image;
      captions[layout.key] = text;
      pack.botones.push_back({layout.key, image, text, kPress, kNormal});
    }
    return pack;
  }

  // The scene's bindings of one button's edges.
  void Wire(const ButtonLayout& layout) {
    // Looking up a missing key inserts a null pointer, which the next line replaces with a new
    // image. That is the path taken when Play runs without packs.
    engine::Image* image = images[layout.key];
    if (!image) image = images[layout.key] = Piece(layout.key, canvas, layout.at, {60, 60});
    image->raycastTarget = true;
    auto* button = image->object().AddComponent<engine::Button>();
    // The target method is named by a string, as in a scene file, so a press runs through the same
    // kind of binding as in the game and not through a direct C++ call.
    const auto call = [&](const char* method, engine::Value argument) {
      return engine::PersistentCall{&buttons->object(), "inputMobile", method, false, argument};
    };
    if (layout.onPress) {
      button->onPress.persistentCalls.push_back(
          call(layout.onPress, layout.withArgument ? engine::Value(true) : engine::Value()));
    }
    // The release always carries false. Each row that has a release method also sets withArgument,
    // so its press and release form a true and false pair.
    if (layout.onRelease)
      button->onRelease.persistentCalls.push_back(call(layout.onRelease, false));
    // A press on "pickup" has two calls, with PickUp placed ahead of the PickUpAlpha that was
    // added above: one asks for the interaction, the other handles the light.
    if (std::string_view(layout.key) == "pickup") {
      button->onPress.persistentCalls.insert(button->onPress.persistentCalls.begin(),
                                             call("PickUp", {}));
    }
    if (std::string_view(layout.key) == "leave") {
      button->onClick.persistentCalls.push_back(call("LeaveTurret", {}));
    }
  }

  // An unknown key throws, so a misspelt name in a test fails at once instead of touching some
  // default point.
  static const ButtonLayout& LayoutOf(std::string_view key) {
    for (const ButtonLayout& layout : kButtons) {
      if (layout.key == key) return layout;
    }
    throw std::invalid_argument("no button " + std::string(key));
  }
  // A finger goes down on a button and stays there for a frame.
  void Hold(int finger, std::string_view key) {
    script.TouchBegin(finger, Screen(LayoutOf(key).at));
    Frames(1);
  }
  // The extra frame lets the event system deliver the release before the test looks at the result.
  void Lift(int finger) {
    script.TouchEnd(finger);
    Frames(1);
  }
  // Takes two frames, one for each edge. The jump tests below include them when they count towards
  // kJumpFrames.
  void Tap(int finger, std::string_view key) {
    Hold(finger, key);
    Lift(finger);
  }
  // Lit and Normal can both be false, when the image still has a colour that the component never
  // set. A key that was never created throws from `at`.
  bool Lit(std::string_view key) {
    return images.at(std::string(key))->color == Color{1, 1, 1, kPress};
  }
  bool Normal(std::string_view key) {
    return images.at(std::string(key))->color == Color{1, 1, 1, kNormal};
  }
  // Returns copies in the order they were written. Tests that need the records of one press clear
  // `journal` just before it.
  std::vector<nlohmann::json> Records(std::string_view kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : journal) {
      if (r["kind"] == kind) out.push_back(r);
    }
    return out;
  }

  // These pointers, and those in the two maps, refer to objects that belong to the world; the
  // fixture never deletes them.
  engine::BoxCollider* ground = nullptr;
  SoundManager* sound = nullptr;
  cam* camera = nullptr;
  inputMobile* buttons = nullptr;
  controlador* character = nullptr;
  std::map<std::string, engine::Image*> images;
  std::map<std::string, engine::Text*> captions;
  std::vector<nlohmann::json> journal;
};

// On a phone, so that the desktop's R key does not drive the run button.
TEST_F(InputMobileTest, EachButtonLightsWhilePressedAndDimsOnRelease) {
  Play(/*phone=*/true);
  // "jump" is missing because its light lasts for the jump's time and not for the press, and
  // "leave" because it has no press or release binding.
  for (const char* key : {"run", "pickup", "savepoint", "loadpoint", "shoot", "nextCam"}) {
    SCOPED_TRACE(key);
    Hold(0, key);
    EXPECT_TRUE(Lit(key));
    Lift(0);
    EXPECT_TRUE(Normal(key));
  }
}

TEST_F(InputMobileTest, RunFollowsItsButtonUnlessCrouchingCarryingOrBlocked) {
  Play(/*phone=*/true);
  Hold(0, "run");
  EXPECT_TRUE(buttons->run);
  Lift(0);
  EXPECT_FALSE(buttons->run);

  // Each row sets exactly one of the two member pointers: a flag of the buttons or a flag of the
  // character. The flag is cleared at the end of the row, so each refusal is tested alone.
  struct Case {
    const char* name;
    bool inputMobile::*flag;
    bool controlador::*carrying;
  };
  const Case cases[] = {
      {"crouching", &inputMobile::crouch, nullptr},
      {"blocked", &inputMobile::block, nullptr},
      {"carrying", nullptr, &controlador::cargando},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.flag) buttons->*c.flag = true;
    if (c.carrying) character->*c.carrying = true;
    Hold(0, "run");
    EXPECT_FALSE(buttons->run);
    EXPECT_TRUE(Normal("run"));
    Lift(0);
    if (c.flag) buttons->*c.flag = false;
    if (c.carrying) character->*c.carrying = false;
  }
}

TEST_F(InputMobileTest, AJumpHoldsItsFlagForAFifthOfASecond) {
  Play();
  Tap(0, "jump");
  EXPECT_TRUE(buttons->forceJump);
  EXPECT_TRUE(buttons->jump);
  EXPECT_FALSE(buttons->jumpObstacle);
  EXPECT_TRUE(Lit("jump"));
  // The trigger stays set because no transition in kController uses "jump"; nothing consumes it
  // before this check.
  EXPECT_TRUE(character->anim->IsTriggerSet("jump"));
  const auto sounds = Records("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["object"], "global");
  EXPECT_EQ(sounds[0]["clip"], "male jump");
  EXPECT_EQ(sounds[0]["position"], nlohmann::json::array({0, 0, 0}));
  EXPECT_FLOAT_EQ(sounds[0]["volume"].get<float>(), 0.3f);
  EXPECT_EQ(sounds[0]["minDistance"], 50);
  EXPECT_EQ(sounds[0]["maxDistance"], 60);
  EXPECT_EQ(sounds[0]["spatialBlend"], 1);
  // The press came on the tap's first frame; the release frame is one of the twelve.
  Frames(kJumpFrames - 3);
  EXPECT_TRUE(buttons->jump);
  // The tap's two frames and the nine above make eleven, so the flag was still on. Two more make
  // thirteen, just past the twelve.
  Frames(2);
  EXPECT_FALSE(buttons->jump);
  EXPECT_TRUE(Normal("jump"));
}

TEST_F(InputMobileTest, ASecondPressWithinTheJumpDoesNothing) {
  Play();
  Tap(0, "jump");
  Frames(4);
  Tap(1, "jump");
  EXPECT_EQ(Records("sound").size(), 1u);
  // Two taps and the wait take eight frames, and these five bring the total to thirteen, so the
  // first jump is over. Had the second press on frame seven restarted the time, the flag would
  // still be on here.
  Frames(kJumpFrames - 7);
  EXPECT_FALSE(buttons->jump);  // the first jump's time, not restarted
}

TEST_F(InputMobileTest, AFemaleCharacterJumpsWithHerOwnSounds) {
  Play();
  character->genero = Genero::Female;
  Tap(0, "jump");
  const auto sounds = Records("sound");
  ASSERT_EQ(sounds.size(), 1u);
  const std::string clip = sounds[0]["clip"];
  EXPECT_TRUE(clip == "female jump" || clip == "female jump 2") << clip;
}

TEST_F(InputMobileTest, AJumpThatCannotHappenStillAsksToLetGo) {
  Play();
  struct Case {
    const char* name;
    std::function<void(bool)> set;
  };
  // Each `set` turns its obstacle to jumping on and off again, so one case does not leak into the
  // next. The last one also steps frames, as the character needs time to fall and to land.
  const Case cases[] = {
      {"blocked", [this](bool on) { buttons->block = on; }},
      {"on the train", [this](bool on) { camera->isOnTrain = on; }},
      {"in a scripted action", [this](bool on) { character->haciendo = on; }},
      {"in the air",
       [this](bool on) {
         // The ground goes from under the feet, and comes back under them.
         ground->object().SetActive(!on);
         Frames(3);
         // By now the character has dropped below the ground's surface, so it is put back just
         // above y = 0, and the ten frames below let it land.
         if (!on) character->transform().SetPosition({10, 0.05f, 0});
         Frames(10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(true);
    // Comes after `set`, which may step frames, so that only this press can add a sound.
    journal.clear();
    Tap(0, "jump");
    // The request to let go is raised even though the jump itself is refused; only `jump`,
    // `jumpObstacle` and the sound depend on the character being free.
    EXPECT_TRUE(buttons->forceJump);
    EXPECT_FALSE(buttons->jump);
    EXPECT_FALSE(buttons->jumpObstacle);
    EXPECT_TRUE(Records("sound").empty());
    c.set(false);
    Frames(kJumpFrames);
  }
  // Back on the ground and free, the same press jumps.
  Tap(0, "jump");
  EXPECT_TRUE(buttons->jump);
}

// With an obstacle ahead the press vaults when the stick points forward or run is on, and only
// from the idle state; otherwise it is a plain jump.
TEST_F(InputMobileTest, AnObstacleAheadChoosesBetweenJumpAndVault) {
  Play(/*phone=*/true);
  character->obstaculo = true;
  enum Outcome { kJump, kVault, kNothing };
  struct Case {
    const char* name;
    bool stickForward;
    bool stickBack;
    bool running;
    bool walking;
    Outcome outcome;
  };
  const Case cases[] = {
      {"neutral stick, run off", false, false, false, false, kJump},
      {"stick back", false, true, false, false, kJump},
      {"stick forward", true, false, false, false, kVault},
      {"run on", false, false, true, false, kVault},
      {"stick forward while walking", true, false, false, true, kNothing},
      {"run on while walking", false, false, true, true, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This takes the animator from Reposo to Caminar, so that the walking rows press jump outside
    // the idle state, where a vault is refused.
    character->anim->SetBool("walking", c.walking);
    if (c.running) Hold(0, "run");
    if (c.stickForward || c.stickBack) {
      // From y = -200 the stick goes 80 up to -120 for forward, or 80 down to -280 for back.
      // Finger 0 holds run, 1 the stick and 2 taps jump, so the inputs can overlap.
      Drag(1, {-300, -200}, {-300, c.stickForward ? -120.0f : -280.0f});
    }
    journal.clear();
    Tap(2, "jump");
    EXPECT_TRUE(buttons->forceJump);
    // A jump and a vault both light the button and play one sound, but only the jump sets the
    // animator's trigger. A refused vault does not fall back to a jump: it leaves just
    // `forceJump`.
    EXPECT_EQ(buttons->jump, c.outcome == kJump);
    EXPECT_EQ(buttons->jumpObstacle, c.outcome == kVault);
    EXPECT_EQ(Lit("jump"), c.outcome != kNothing);
    EXPECT_EQ(character->anim->IsTriggerSet("jump"), c.outcome == kJump);
    const auto sounds = Records("sound");
    ASSERT_EQ(sounds.size(), c.outcome == kNothing ? 0u : 1u);
    if (c.outcome == kVault) {
      // The vault's sound is recorded under the character's object, while a plain jump's is
      // recorded under "global".
      EXPECT_EQ(sounds[0]["object"], "jugador");
    }
    if (c.running) Lift(0);
    if (c.stickForward || c.stickBack) Lift(1);
    Frames(kJumpFrames);
    EXPECT_FALSE(buttons->jump);
    EXPECT_FALSE(buttons->jumpObstacle);
    EXPECT_TRUE(Normal("jump"));
    // Back to idle for the next case (a fresh controller would leave the walk by itself).
    character->anim->ResetTrigger("jump");
    if (c.walking) {
      // kController has no transition out of Caminar, so Play forces the idle state. The bool is
      // cleared first, or the transition would lead straight back to the walk.
      character->anim->SetBool("walking", false);
      character->anim->Play("Reposo", 0);
    }
  }
}

TEST_F(InputMobileTest, TheFireButtonReachesTheTurretUnlessBlocked) {
  Play();
  std::vector<bool> fired;
  scene->hub->ShootTurret.AddListener([&](bool b) { fired.push_back(b); });
  Hold(0, "shoot");
  EXPECT_TRUE(buttons->shoot);
  Lift(0);
  EXPECT_FALSE(buttons->shoot);
  buttons->block = true;
  Hold(0, "shoot");
  EXPECT_FALSE(buttons->shoot);
  EXPECT_TRUE(Normal("shoot"));
  Lift(0);
  // Blocking does not silence the event: the refused press still reaches the hub, but with false.
  // Two holds with two edges each give the four calls.
  EXPECT_EQ(fired, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Records("hub event").size(), 4u);
}

TEST_F(InputMobileTest, LeavingTheTurretIsRefusedWhileBlocked) {
  Play();
  int left = 0;
  scene->hub->LeaveTurret.AddListener([&] { ++left; });
  // A full tap is needed, since this button is bound to the click and not to an edge.
  Tap(0, "leave");
  EXPECT_EQ(left, 1);
  buttons->block = true;
  Tap(0, "leave");
  EXPECT_EQ(left, 1);
}

TEST_F(InputMobileTest, PickUpAsksForTheInteractionOnlyWithSomethingInReach) {
  Play();
  Tap(0, "pickup");
  EXPECT_FALSE(buttons->accion);
  character->interactuar = true;
  Tap(0, "pickup");
  EXPECT_TRUE(buttons->accion);
  buttons->block = true;
  // While blocked, the press must not light the button, and the release must leave it dim as well.
  Hold(0, "pickup");
  EXPECT_TRUE(Normal("pickup"));
  Lift(0);
  EXPECT_TRUE(Normal("pickup"));
}

TEST_F(InputMobileTest, PacksShowAndHideTheirButtonsAndCaptions) {
  Play();
  struct Case {
    bool disableOthers;
    int pack;
    bool onFootShown;
    bool turretShown;
  };
  // The rows run in sequence on the same buttons, so each starts from what the last one left. Row
  // three adds the turret pack to the on-foot one still shown, giving both; row four hides both;
  // row five then brings back on-foot alone.
  const Case cases[] = {
      {true, PackBoton::kTurret, false, true},  {true, PackBoton::kOnFoot, true, false},
      {false, PackBoton::kTurret, true, true},  {true, PackBoton::kNone, false, false},
      {false, PackBoton::kOnFoot, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.disableOthers << " " << c.pack);
    buttons->SetActivePack(c.disableOthers, c.pack);
    for (const ButtonLayout& layout : kButtons) {
      const bool shown = layout.pack == PackBoton::kOnFoot ? c.onFootShown : c.turretShown;
      EXPECT_EQ(images[layout.key]->object().activeSelf(), shown) << layout.key;
      // The caption is a child of the button, and hiding a parent does not change the child's own
      // flag, so this checks that the caption is switched separately.
      EXPECT_EQ(captions[layout.key]->object().activeSelf(), shown) << layout.key;
    }
  }
}

TEST_F(InputMobileTest, OnTheDesktopRRunsWhileHeldAndSpaceJumps) {
  Play();
  script.PressKey("r");
  Frames(1);
  EXPECT_TRUE(buttons->run);
  EXPECT_TRUE(Lit("run"));
  // The key is still down with no new press, so run has to last as long as the key is held and not
  // only on the frame it went down.
  Frames(5);
  EXPECT_TRUE(buttons->run);
  script.ReleaseKey("r");
  Frames(1);
  EXPECT_FALSE(buttons->run);
  script.TapKey("space");
  Frames(1);
  EXPECT_TRUE(buttons->jump);
  EXPECT_TRUE(buttons->forceJump);
}

TEST_F(InputMobileTest, OnAPhoneTheKeysDoNothingAndTheButtonsDo) {
  Play(/*phone=*/true);
  script.PressKey("r");
  script.TapKey("space");
  Frames(2);
  EXPECT_FALSE(buttons->run);
  EXPECT_FALSE(buttons->jump);
  EXPECT_FALSE(buttons->forceJump);
  Hold(0, "run");
  // No key is held here, so these frames check that the phone does not read an idle R key as a
  // release and switch run off under the finger.
  Frames(3);
  EXPECT_TRUE(buttons->run);
  Lift(0);
  EXPECT_FALSE(buttons->run);
}

TEST_F(InputMobileTest, WithoutItsPacksTheButtonsStillActAndNothingStaysOn) {
  Play(/*phone=*/true, /*withPacks=*/false);
  EXPECT_EQ(buttons->GetPackBot(PackBoton::kOnFoot), nullptr);
  Tap(0, "jump");
  EXPECT_TRUE(buttons->jump);
  // The jump ends on time although there is no button entry to light or dim.
  Frames(kJumpFrames);
  EXPECT_FALSE(buttons->jump);
  Hold(0, "run");
  EXPECT_TRUE(buttons->run);
  Lift(0);
  EXPECT_FALSE(buttons->run);
  buttons->SetActivePack(true, PackBoton::kNone);
  // Nothing is checked after these two taps: the test is that both edges can look up an entry that
  // is not there and return normally.
  Tap(0, "pickup");
  Tap(0, "nextCam");
}

TEST_F(InputMobileTest, AMissingKeyInAPackLightsNothingElse) {
  Play();
  PackBoton* pack = buttons->GetPackBot(PackBoton::kOnFoot);
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->Press("Jump"), nullptr);     // keys are exact
  // Only the pack's entry goes; the image keeps its Button and binding, so the touch below still
  // reaches the jump. With no entry found, no image may change colour, and the "jump" image must
  // look as it did before.
  pack->botones.erase(pack->botones.begin());  // "jump"
  const Color drawn = images["jump"]->color;
  Tap(0, "jump");
  EXPECT_TRUE(buttons->jump);
  Frames(kJumpFrames);
  EXPECT_FALSE(buttons->jump);
  EXPECT_EQ(images["jump"]->color, drawn);
}

// The jump routines end with the object; their flags and light must end with them.
TEST_F(InputMobileTest, SwitchingTheButtonsOffMidJumpLeavesNoFlagOn) {
  Play();
  Tap(0, "jump");
  ASSERT_TRUE(buttons->jump);
  buttons->object().SetActive(false);
  // Checked without stepping a frame: the flag and the light have to be reset during SetActive
  // itself, since the routine that would have reset them no longer runs.
  EXPECT_FALSE(buttons->jump);
  EXPECT_TRUE(Normal("jump"));
  buttons->object().SetActive(true);
  character->obstaculo = true;
  // The second half does the same for a vault, which needs the obstacle and run. R gets a frame of
  // its own so that run is already on when space is pressed.
  script.PressKey("r");
  Frames(1);
  script.TapKey("space");
  Frames(1);
  ASSERT_TRUE(buttons->jumpObstacle);
  buttons->object().SetActive(false);
  EXPECT_FALSE(buttons->jumpObstacle);
  EXPECT_TRUE(Normal("jump"));
}

}  // namespace
}  // namespace cumbre::test
