// The local player's interaction check on the male character template: which usable object in
// reach it offers, when the pick-up button shows, and how a press of that button (a finger on it
// through the event system) reaches the chosen object. The character stands on real physics at
// (10, 0, 0) facing +Z; its reach box spans 0.6 either side and 1.6 ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Assets.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/Button.h"
#include "frame/ManageGame.h"
#include "frame/playerHealth.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/interactuar.h"
#include "tests/fixtures/player/Course.h"
#include "tests/multiplayer/OnlineCourse.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

// Stands in for a usable object: counts the "Interactuar" messages it gets.
class UseCounter : public engine::Component {
 public:
  void Interactuar() { ++uses; }
  int uses = 0;
  static void Describe(engine::TypeBuilder<UseCounter>& t) {
    t.Method("Interactuar", &UseCounter::Interactuar);
  }
};

// The pick-up button, on the right of the screen in front of the stick's touch area.
constexpr Vec2 kPickupAt{300, -110};
constexpr int kPickupFinger = 4;
// A spot well inside the reach box, to the right of the character's body.
const Vec3 kInReach{0.45f, 0.9f, 0.5f};

class InteractuarTest : public TouchFixture {
 protected:
  void Start() {
    engine::Registry::Global().Register<UseCounter>();
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [this](MapScene& s, engine::World& w) {
      health = w.CreateObject("Health")->AddComponent<playerHealth>();
      s.game->ph = health;
    });
    Build({.phone = true}, std::move(options));
    AddPickupButton();
    engine::Object* character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    check = character->GetComponent<interactuar>();
    ASSERT_NE(check, nullptr);
    Frames(20);
    ASSERT_TRUE(character->GetComponent<engine::CharacterMover>()->isGrounded());
    at = character->transform().position();
  }

  // The on-foot pack's pick-up button, wired as the scenes wire it: its press asks for the use.
  void AddPickupButton() {
    engine::World::Construction construction(ctx.world());
    pickup = Rect("Pickup", canvas, kPickupAt, {60, 60})->object().AddComponent<engine::Image>();
    auto* press = pickup->object().AddComponent<engine::Button>();
    press->onPress.persistentCalls.push_back(
        {&buttons->object(), "inputMobile", "PickUp", false, {}});
    PackBoton pack;
    pack.id = PackBoton::kOnFoot;
    Boton button;
    button.idName = kPickupButton;
    button.button = pickup;
    pack.botones = {button};
    buttons->packBot = {pack};
  }

  // A usable object whose position is `position` from the character, with its collider at
  // `collider` from the character (by default the object's own position).
  UseCounter* Usable(Vec3 position, const std::string& tag = "pickup") {
    return Usable(position, position, tag);
  }
  UseCounter* Usable(Vec3 position, Vec3 collider, const std::string& tag = "pickup") {
    engine::World::Construction construction(ctx.world());
    engine::BoxCollider* box =
        Box(ctx.world(), "Usable", at + position, {0.2f, 0.2f, 0.2f}, kLayerPickUp, tag);
    box->center = collider - position;
    return box->object().AddComponent<UseCounter>();
  }
  // An object in the reach box whose position lies in the horizontal direction whose cosine
  // with the character's forward direction is `cosine`.
  UseCounter* UsableAtCosine(float cosine) {
    const Vec3 position{std::sqrt(1 - cosine * cosine), 0.9f, cosine};
    return Usable(position, kInReach);
  }

  // A finger on the pick-up button for a frame, then off it for a frame.
  void PressPickup() {
    script.TouchBegin(kPickupFinger, Screen(kPickupAt));
    Frames(1);
    script.TouchEnd(kPickupFinger);
    Frames(1);
  }
  bool PickupShown() const { return pickup->object().activeSelf(); }

  inputMobile* buttons = nullptr;
  playerHealth* health = nullptr;
  engine::Image* pickup = nullptr;
  controlador* control = nullptr;
  interactuar* check = nullptr;
  Vec3 at{0};
};

TEST_F(InteractuarTest, APressUsesTheObjectInReachOnce) {
  Start();
  UseCounter* crate = Usable({0, 0.9f, 1});
  Frames(1);
  EXPECT_TRUE(PickupShown());
  EXPECT_TRUE(control->interactuar);
  PressPickup();
  EXPECT_EQ(crate->uses, 1);
  EXPECT_FALSE(buttons->accion);
  Frames(3);
  EXPECT_EQ(crate->uses, 1);
}

TEST_F(InteractuarTest, ThePickupButtonShowsAndHidesAsObjectsComeAndGo) {
  Start();
  Frames(1);
  EXPECT_FALSE(PickupShown());
  UseCounter* crate = Usable({0, 0.9f, 1});
  Frames(1);
  EXPECT_TRUE(PickupShown());
  crate->transform().SetPosition(at + Vec3(0, 0.9f, 3));  // out of reach
  Frames(1);
  EXPECT_FALSE(PickupShown());
  EXPECT_FALSE(control->interactuar);
  crate->transform().SetPosition(at + Vec3(0.3f, 0.9f, 0.8f));
  Frames(1);
  EXPECT_TRUE(PickupShown());
  ctx.world().Destroy(&crate->object());
  Frames(2);
  EXPECT_FALSE(PickupShown());
  EXPECT_FALSE(control->interactuar);
}

// A press in the frame the object goes out of reach is dropped, not kept for its return.
TEST_F(InteractuarTest, APressAsTheObjectLeavesIsNotKeptForLater) {
  Start();
  UseCounter* crate = Usable({0, 0.9f, 1});
  Frames(1);
  ASSERT_TRUE(PickupShown());
  crate->transform().SetPosition(at + Vec3(0, 0.9f, 3));
  PressPickup();
  EXPECT_FALSE(buttons->accion);
  crate->transform().SetPosition(at + Vec3(0, 0.9f, 1));
  Frames(2);
  EXPECT_TRUE(PickupShown());
  EXPECT_EQ(crate->uses, 0);
}

// An object straight ahead beats one to the side, whichever the physics lists first.
TEST_F(InteractuarTest, TheObjectMostInFrontIsChosen) {
  for (const bool aheadFirst : {true, false}) {
    SCOPED_TRACE(aheadFirst ? "ahead made first" : "side made first");
    if (!check) Start();
    const Vec3 ahead{0, 0.9f, 1.2f};
    const Vec3 side{0.5f, 0.9f, 0.4f};
    UseCounter* first = Usable(aheadFirst ? ahead : side);
    UseCounter* second = Usable(aheadFirst ? side : ahead);
    UseCounter* chosen = aheadFirst ? first : second;
    UseCounter* other = aheadFirst ? second : first;
    Frames(1);
    PressPickup();
    EXPECT_EQ(chosen->uses, 1);
    EXPECT_EQ(other->uses, 0);
    ctx.world().Destroy(&first->object());
    ctx.world().Destroy(&second->object());
    Frames(1);
  }
}

// Only the direction of the object's position counts, and it must lie less than about 96 degrees
// off the character's forward direction.
TEST_F(InteractuarTest, AnObjectBehindTheCharacterIsNeverOffered) {
  struct Row {
    const char* name;
    float cosine;
    bool offered;
  };
  const Row rows[] = {
      {"straight ahead", 1, true},
      {"exactly to the side", 0, true},
      {"just behind the side", -0.05f, true},
      {"past the limit", -0.15f, false},
      {"straight behind", -1, false},
  };
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseCounter* object = UsableAtCosine(row.cosine);
    Frames(1);
    EXPECT_EQ(PickupShown(), row.offered);
    EXPECT_EQ(control->interactuar, row.offered);
    PressPickup();
    EXPECT_EQ(object->uses, row.offered ? 1 : 0);
    ctx.world().Destroy(&object->object());
    Frames(1);
  }
}

TEST_F(InteractuarTest, OnlyObjectsWithAnInteractableTagAreOffered) {
  struct Row {
    const char* tag;
    bool offered;
  };
  Start();
  check->tagInteract = {"pickup", "lever"};
  for (const Row row :
       {Row{"pickup", true}, Row{"lever", true}, Row{"Untagged", false}, Row{"Pickup", false}}) {
    SCOPED_TRACE(row.tag);
    UseCounter* object = Usable({0, 0.9f, 1}, row.tag);
    Frames(1);
    EXPECT_EQ(PickupShown(), row.offered);
    PressPickup();
    EXPECT_EQ(object->uses, row.offered ? 1 : 0);
    ctx.world().Destroy(&object->object());
    Frames(1);
  }
}

// The sight ray runs from the object to the character's body on the reach ray's layers: a wall
// on those layers hides the object; a wall on other layers does not.
TEST_F(InteractuarTest, AnObjectBehindAWallOnTheSightLayersIsNotOffered) {
  constexpr int kPlayerLayer = 8;
  constexpr int kWallLayer = 0;
  struct Row {
    const char* name;
    bool wall;
    bool wallOnSightLayers;
    bool offered;
  };
  const Row rows[] = {
      {"in the open", false, true, true},
      {"behind a wall on the sight layers", true, true, false},
      {"behind a wall the sight ray ignores", true, false, true},
  };
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    check->layerPlayer = engine::LayerMask::Of(kPlayerLayer);
    if (row.wallOnSightLayers)
      check->layerPlayer = check->layerPlayer | engine::LayerMask::Of(kWallLayer);
    engine::BoxCollider* wall = nullptr;
    if (row.wall) {
      engine::World::Construction construction(ctx.world());
      wall = Box(ctx.world(), "Wall", at + Vec3(0, 0.9f, 0.9f), {2, 2, 0.1f}, kWallLayer);
    }
    UseCounter* object = Usable({0, 0.9f, 1.3f});
    Frames(1);
    EXPECT_EQ(PickupShown(), row.offered);
    ctx.world().Destroy(&object->object());
    if (wall) ctx.world().Destroy(&wall->object());
    Frames(1);
  }
}

// Two objects straight ahead are equally in front: the one the physics lists first (the one
// made first) is used.
TEST_F(InteractuarTest, OnATieTheEarlierColliderWins) {
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near made first" : "far made first");
    if (!check) Start();
    const Vec3 near{0, 0.9f, 0.6f};
    const Vec3 far{0, 0.9f, 1.3f};
    UseCounter* first = Usable(nearFirst ? near : far);
    UseCounter* second = Usable(nearFirst ? far : near);
    Frames(1);
    PressPickup();
    EXPECT_EQ(first->uses, 1);
    EXPECT_EQ(second->uses, 0);
    ctx.world().Destroy(&first->object());
    ctx.world().Destroy(&second->object());
    Frames(1);
  }
}

// Each row forbids the use. A press through the button goes through the controller, which skips
// the check while an action runs; the check refuses the use by itself as well.
TEST_F(InteractuarTest, APressWhileDeadOrInAnActionUsesNothing) {
  Start();
  UseCounter* crate = Usable({0, 0.9f, 1});
  Frames(1);
  const std::pair<const char*, bool*> rows[] = {
      {"dead", &health->muerto},
      {"scripted action", &control->haciendo},
      {"masked action", &control->mascara},
  };
  for (const auto& [name, flag] : rows) {
    SCOPED_TRACE(name);
    *flag = true;
    PressPickup();
    EXPECT_FALSE(buttons->accion);
    buttons->accion = true;
    check->CheckInteraction();
    EXPECT_FALSE(buttons->accion);
    EXPECT_EQ(crate->uses, 0);
    *flag = false;
    Frames(1);
    PressPickup();
    EXPECT_EQ(crate->uses, 1);
    crate->uses = 0;
  }
}

// Online, only the client that owns a character looks for objects around it.
class InteractuarOnlineTest : public OnlineCourse {};

TEST_F(InteractuarOnlineTest, TheCopiesOfACharacterHaveNoInteractionCheck) {
  CourseClient& a = Connect("Ana123");
  CourseClient& b = Connect("Bruno456");
  LoadCourse(a);
  for (const auto& [client, owner] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    engine::ContextScope scope(*client->ctx);
    ASSERT_NE(client->own(), nullptr);
    EXPECT_NE(client->own()->GetComponent<interactuar>(), nullptr);
    engine::Object* copy = client->copyOf(*owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<interactuar>(), nullptr);
  }
}

}  // namespace
}  // namespace cumbre::test
