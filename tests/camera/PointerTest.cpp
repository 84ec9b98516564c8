// Off-screen pointers and name tags through a real camera on a 1920x1080 screen: where the arrow
// goes for targets in front of, beside and behind the camera, the distance text, switching off,
// and the other players' tags in an online game.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/PointerManage.h"
#include "camera/PointerName.h"
#include "camera/ScreenPoint.h"
#include "camera/pointer.h"
#include "engine/core/Context.h"
#include "engine/core/MathUtil.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frame/Location.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kW = 1920;
constexpr float kH = 1080;
constexpr float kArrowWidth = 40;  // an inset of 80 from the border
// Off-screen arrows sit on a rectangle 2 x 40 = 80 in from the border: x from 80 to 1840 and y
// from 80 to 1000.
constexpr float kInset = 2 * kArrowWidth;

TEST(ProjectToEdgeTest, TheLineFromTheCentreLeavesThroughTheRightSide) {
  struct Case {
    const char* where;
    Vec2 point, edge;
  };
  const Vec2 size{kW, kH};
  // The line from the centre (960, 540) is scaled until it meets the inset rectangle, whose half
  // extents are 880 by 460. For "top right" the offset is (500, 2000), so the height limits first:
  // 460 / 2000 = 0.23 gives (1075, 1000). For "left low" the width limits: 880 / 2000 = 0.44 gives
  // (80, 408). The exact centre has no direction and is sent to the bottom edge.
  const Case cases[] = {
      {"right", {2960, 540}, {kW - kInset, 540}},
      {"left", {-500, 540}, {kInset, 540}},
      {"top", {960, 2000}, {960, kH - kInset}},
      {"bottom", {960, -10}, {960, kInset}},
      // Up and right, steeper than the diagonal: the top, moved along the line.
      {"top right", {1460, 2540}, {960 + 500 * (540 - kInset) / 2000, kH - kInset}},
      // Down and left, flatter than the diagonal: the left side.
      {"left low", {-1040, 240}, {kInset, 540 - 300 * (960 - kInset) / 2000}},
      {"centre", {960, 540}, {960, kInset}},
  };
  for (const Case& c : cases) {
    const Vec2 edge = ProjectToEdge(c.point, size, kInset);
    EXPECT_NEAR(edge.x, c.edge.x, 1e-3f) << c.where;
    EXPECT_NEAR(edge.y, c.edge.y, 1e-3f) << c.where;
  }
}

TEST(DistanceTextTest, WholeMetresWithHalvesAwayFromZero) {
  // This value tells the rounding rule apart: rounding halves to even would give 12 here, while
  // 3.5 comes out as 4 either way.
  EXPECT_EQ(DistanceText(12.5f), "13m");
  EXPECT_EQ(DistanceText(12.49f), "12m");
  EXPECT_EQ(DistanceText(3.5f), "4m");
  EXPECT_EQ(DistanceText(0), "0m");
}

class PointerTest : public ::testing::Test {
 protected:
  PointerTest() : scope(ctx), scene(ctx) {
    engine::Screen::Of(ctx).SetSize(static_cast<int>(kW), static_cast<int>(kH));
    engine::World::Construction construction(ctx.world());
    engine::World& world = ctx.world();
    // The camera keeps its default pose at the origin, looking along positive z, so target
    // coordinates read directly as positions relative to the view and a target's vector length is
    // its distance.
    engine::Object* cameraObject = world.CreateObject("Main Camera");
    camera = cameraObject->AddComponent<engine::Camera>();
    engine::Object* canvasObject = world.CreateObject("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvas = canvasObject->AddComponent<engine::Canvas>();
    // The arrow is a child of the marker that carries the pointer and is never handed to it, so
    // the pointer has to find it in its own hierarchy. The distance text hangs from the canvas
    // instead and is passed in through texto.
    engine::Object* marker = world.CreateObject("Pointer", canvasObject);
    marker->AddComponent<engine::RectTransform>();
    engine::Object* arrowObject = world.CreateObject("Arrow", marker);
    arrow = arrowObject->AddComponent<engine::RectTransform>();
    arrow->SetSizeDelta({kArrowWidth, kArrowWidth});
    engine::Object* textObject = world.CreateObject("Distance", canvasObject);
    textRect = textObject->AddComponent<engine::RectTransform>();
    text = textObject->AddComponent<engine::Text>();
    goal = world.CreateObject("Goal");
    p = marker->AddComponent<pointer>();
    p->canvas = canvas;
    p->cam = camera;
    p->texto = textObject;
    p->target = goal;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.world().Step(1.0f / 30);
  }
  Vec2 ArrowAt() const { return Vec2(arrow->transform().position()); }
  // One coordinate within 0.01 pixel of one of the four inset lines is enough, so the check works
  // without knowing which side is expected.
  bool OnBorder() const {
    const Vec2 at = ArrowAt();
    return std::abs(at.x - kInset) < 1e-2f || std::abs(at.x - (kW - kInset)) < 1e-2f ||
           std::abs(at.y - kInset) < 1e-2f || std::abs(at.y - (kH - kInset)) < 1e-2f;
  }
  // Tells what is drawn, as opposed to p->isShown(), which tells whether the pointer is switched
  // on. The two differ when a target is very close: the parts are hidden but the pointer stays on.
  bool Shown() const { return arrow->object().activeSelf() && text->object().activeSelf(); }

  engine::Context ctx;
  engine::ContextScope scope;
  MapScene scene;
  engine::Camera* camera = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::RectTransform* arrow = nullptr;
  engine::RectTransform* textRect = nullptr;
  engine::Text* text = nullptr;
  engine::Object* goal = nullptr;
  pointer* p = nullptr;
};

TEST_F(PointerTest, OnScreenTheArrowSitsJustAboveTheTargetUpright) {
  goal->transform().SetPosition({2, 1, 12.5f});
  p->StartTargetPointer();
  Frames(1);
  ASSERT_TRUE(Shown());
  // The arrow is placed at a point 0.2 above the target, hence 1.2 for a target at height 1. A
  // rotation of 270 degrees turns it downwards, at the target.
  const Vec3 raised = camera->WorldToScreenPoint({2, 1.2f, 12.5f});
  EXPECT_NEAR(ArrowAt().x, raised.x, 1e-2f);
  EXPECT_NEAR(ArrowAt().y, raised.y, 1e-2f);
  EXPECT_NEAR(engine::DeltaAngle(arrow->rotation(), 270), 0, 1e-3f);
  // The text hangs 80 / 1.3, about 61.5 pixels, below the arrow's position. The distance is the
  // root of 4 + 1 + 156.25, about 12.7, so the label reads 13m.
  EXPECT_NEAR(textRect->transform().position().y, raised.y - kInset / 1.3f, 1e-2f);
  EXPECT_EQ(text->text, DistanceText(glm::length(Vec3{2, 1, 12.5f})));
}

TEST_F(PointerTest, TargetsBesideAndBehindTheCameraAreOnTheBorderPointingTheirWay) {
  struct Case {
    const char* where;
    Vec3 target;
    float bearing;  // of the arrow, degrees
    bool right;     // on the right half of the screen
  };
  // Bearings count anticlockwise from the right: 0 right, 90 up, 180 left. The cases behind the
  // camera are the delicate ones, since a perspective projection mirrors points behind the eye,
  // yet the arrow must lie on the side where the target really is.
  const Case cases[] = {
      {"right", {20, 0, 0.5f}, 0, true},      {"left", {-20, 0, 0.5f}, 180, false},
      {"behind right", {5, 0, -20}, 0, true}, {"behind left", {-5, 0, -20}, 180, false},
      {"far up", {0, 60, 1}, 90, true},
  };
  for (const Case& c : cases) {
    goal->transform().SetPosition(c.target);
    p->StartTargetPointer();
    Frames(1);
    EXPECT_TRUE(OnBorder()) << c.where << " at " << ArrowAt().x << ", " << ArrowAt().y;
    EXPECT_NEAR(engine::DeltaAngle(arrow->rotation(), c.bearing), 0, 20) << c.where;
    // The target straight up has x = 0, so its arrow lies on the centre line and belongs to
    // neither half.
    if (c.bearing != 90) {
      EXPECT_EQ(ArrowAt().x > kW / 2, c.right) << c.where;
    }
  }
  // The last target is still high off screen, where the arrow stood near 90 degrees; without
  // rotation it goes back to the fixed 270.
  p->useRotation = false;
  Frames(1);
  EXPECT_NEAR(engine::DeltaAngle(arrow->rotation(), 270), 0, 1e-3f);
}

TEST_F(PointerTest, CloseTargetsHideTheArrowOrSwitchThePointerOff) {
  // Two separate limits are at work. Within 1 unit the parts are only hidden and come back when
  // the target moves away. With useDisToDesactive set, 4.5 is under the default limit of 5 and the
  // pointer turns itself off; its parts are checked as hidden one step later.
  goal->transform().SetPosition({0, 0, 0.8f});
  p->StartTargetPointer();
  Frames(1);
  EXPECT_FALSE(Shown()) << "within 1 unit";
  EXPECT_TRUE(p->isShown()) << "but still on";
  goal->transform().SetPosition({0, 0, 4.5f});
  Frames(1);
  EXPECT_TRUE(Shown());
  p->useDisToDesactive = true;
  Frames(1);
  EXPECT_FALSE(p->isShown()) << "within the default 5 units";
  Frames(1);
  EXPECT_FALSE(Shown());
}

TEST_F(PointerTest, AnInactiveTargetIsDrawnOnceMoreThenThePointerIsOff) {
  goal->transform().SetPosition({0, 0, 10});
  p->StartTargetPointer();
  Frames(1);
  goal->SetActive(false);
  // Overwrites the label left by the first step, so that reading 10m afterwards proves the step
  // with the inactive target still drew it.
  text->SetText("");
  Frames(1);
  EXPECT_EQ(text->text, "10m") << "drawn this frame";
  EXPECT_FALSE(p->isShown());
  Frames(1);
  EXPECT_FALSE(Shown());
  p->StartTargetPointer();
  EXPECT_FALSE(p->isShown()) << "an inactive target is not pointed at";
}

TEST_F(PointerTest, ReachingTheTargetsPlaceCancelsIt) {
  engine::Object* elsewhere = nullptr;
  engine::Object* here = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    goal->AddComponent<Location>()->idLocation = "cima";
    elsewhere = ctx.world().CreateObject("Elsewhere");
    elsewhere->AddComponent<Location>()->idLocation = "valle";
    here = ctx.world().CreateObject("Here");
    here->AddComponent<Location>()->idLocation = "cima";
  }
  goal->transform().SetPosition({0, 0, 10});
  p->StartTargetPointer();
  Frames(1);
  // Neither place may cancel the pointer: one has a different idLocation and the canvas object was
  // given no Location at all.
  for (engine::Object* place : {elsewhere, &canvas->object()}) {
    ManageEvent::Emit(&ManageEvent::CancelPointer, "CancelPointer",
                      engine::Ref<engine::Transform>(&place->transform()));
    EXPECT_TRUE(p->isShown()) << place->name();
  }
  // This is not the goal itself but another object with the same idLocation, and the id is what
  // decides. The cancel acts within the event, with no step needed.
  ManageEvent::Emit(&ManageEvent::CancelPointer, "CancelPointer",
                    engine::Ref<engine::Transform>(&here->transform()));
  EXPECT_FALSE(p->isShown());
}

// ---- name tags ----

class NameTagTest : public PointerTest {
 protected:
  // Runs after the base fixture has built the camera and canvas, which the manager is given here.
  // Tag is created before Label and so is the template's first child; a tag's screen position is
  // later read through GetChild(0), so this order matters.
  NameTagTest() {
    engine::World::Construction construction(ctx.world());
    engine::World& world = ctx.world();
    engine::Object* tagTemplate = world.CreateTemplate("NameTag");
    tagTemplate->AddComponent<engine::RectTransform>();
    world.CreateObject("Tag", tagTemplate)->AddComponent<engine::RectTransform>();
    engine::Object* label = world.CreateObject("Label", tagTemplate);
    label->AddComponent<engine::RectTransform>();
    label->AddComponent<engine::Text>();
    tagTemplate->AddComponent<PointerName>()->texto = label;
    manager = world.CreateObject("Pointers")->AddComponent<PointerManage>();
    manager->pointerName = tagTemplate;
    manager->camara = camera;
    manager->rootCanvas = canvas;
    scene.game->pointerM = manager;
    for (const char* name : {"Beto", "Cris"}) {
      engine::Object* character = world.CreateObject(name);
      character->transform().SetPosition({name[0] == 'B' ? -1.0f : 1.0f, 0, 8});
      characters.push_back(character);
    }
  }
  void Online() {
    scene.game->IsMultiplayer = true;
    scene.game->playerName = "Ana123";
  }
  engine::Text* Label(size_t i) const {
    return manager->pointers[i]->texto->GetComponent<engine::Text>();
  }

  PointerManage* manager = nullptr;
  std::vector<engine::Object*> characters;
};

TEST_F(NameTagTest, NoTagsInSinglePlayerOrForTheLocalPlayerOrWithoutATarget) {
  manager->CreatePointerName("Beto456", &characters[0]->transform());
  EXPECT_TRUE(manager->pointers.empty()) << "single-player";
  Online();
  manager->CreatePointerName("Ana123", &characters[0]->transform());
  manager->CreatePointerName("Beto456", nullptr);
  EXPECT_TRUE(manager->pointers.empty());
}

TEST_F(NameTagTest, ATagShowsTheDisplayNameOnTheCharacterAndGoesWhenThePlayerLeaves) {
  Online();
  manager->CreatePointerName("Beto456", &characters[0]->transform());
  manager->CreatePointerName("<size=90>Cris</size>789", &characters[1]->transform());
  ASSERT_EQ(manager->pointers.size(), 2u);
  Frames(1);
  // The trailing digits of the player name are dropped for display, Beto456 becoming Beto, and the
  // label adds colour markup. The owner field keeps the full name, and a leaving player is matched
  // by that.
  EXPECT_EQ(Label(0)->text, "<color=#00ffffff>Beto</color>");
  EXPECT_EQ(Label(1)->text.find("<size"), std::string::npos) << "a peer's markup is neutralised";
  EXPECT_EQ(manager->pointers[0]->transform().parent(), &manager->transform());
  const Vec3 over =
      camera->WorldToScreenPoint(characters[0]->transform().position() + Vec3(0, 0.2f, 0));
  const engine::Transform* tag = manager->pointers[0]->transform().GetChild(0);
  EXPECT_NEAR(tag->position().x, over.x, 1e-2f);
  EXPECT_NEAR(tag->position().y, over.y, 1e-2f);
  ManageEvent::Emit(&ManageEvent::PlayerLeftRoom, "PlayerLeftRoom",
                    engine::net::Player{2, "Beto456", {}, false});
  ASSERT_EQ(manager->pointers.size(), 1u);
  EXPECT_EQ(manager->pointers[0]->owner, "<size=90>Cris</size>789");
}

TEST_F(NameTagTest, OffScreenTheNameIsHiddenAndTagsSwitchByOwner) {
  Online();
  manager->CreatePointerName("Beto456", &characters[0]->transform());
  manager->CreatePointerName("Cris789", &characters[1]->transform());
  // Moved behind the camera after its tag was made. Being off screen hides only the texto object,
  // while PointerStatus switches the whole tag object, so the two states are checked on different
  // objects.
  characters[1]->transform().SetPosition({0, 0, -8});
  Frames(1);
  EXPECT_TRUE(manager->pointers[0]->texto->activeSelf());
  EXPECT_FALSE(manager->pointers[1]->texto->activeSelf()) << "behind the camera";
  manager->PointerStatus(false, "Beto456");
  EXPECT_FALSE(manager->pointers[0]->object().activeSelf());
  EXPECT_TRUE(manager->pointers[1]->object().activeSelf());
  manager->PointerStatus(false, "");
  EXPECT_FALSE(manager->pointers[1]->object().activeSelf());
  manager->PointerStatus(true, "");
  EXPECT_TRUE(manager->pointers[0]->object().activeSelf());
}

TEST_F(NameTagTest, ChangeCamaraMovesEveryTagToTheNewCamera) {
  Online();
  manager->CreatePointerName("Beto456", &characters[0]->transform());
  engine::Camera* other = nullptr;
  {
    engine::World::Construction construction(ctx.world());
    other = ctx.world().CreateObject("Spectator")->AddComponent<engine::Camera>();
  }
  // Changes the tags that exist and also the camera given to later ones, as the tag created
  // afterwards shows.
  manager->ChangeCamara(other);
  EXPECT_EQ(manager->pointers[0]->cam.get(), other);
  manager->CreatePointerName("Cris789", &characters[1]->transform());
  EXPECT_EQ(manager->pointers[1]->cam.get(), other);
}

}  // namespace
}  // namespace cumbre::test
