/*
 * Checks how a rectangle's anchors, pivot, size and anchored position become a rectangle on an
 * 800x600 screen, and how it reacts when its surroundings change. Positions are in screen pixels
 * with y pointing up, and a rectangle is given by its lower left corner and its size. Expected
 * values are often left as sums, such as 800 - 5 - 60, so each term can be followed. Later tests
 * resize the screen, scale the canvas, re-parent, rotate and copy, and one loads a rectangle from
 * scene data.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"

namespace engine::tests {
namespace {

using RectTransformTest = UiFixture;

// Compares with a small tolerance, because the corners come out of float arithmetic on anchors,
// pivots and scale.
void ExpectRect(const engine::Rect& r, engine::Rect want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.width, want.width, 1e-3f);
  EXPECT_NEAR(r.height, want.height, 1e-3f);
}

TEST_F(RectTransformTest, TheCanvasCoversTheScreen) {
  RectTransform* root = canvas->rectTransform();
  EXPECT_EQ(root->size(), Vec2(800, 600));
  ExpectRect(root->worldRect(), {0, 0, 800, 600});
  ExpectRect(canvas->pixelRect(), {0, 0, 800, 600});
}

// The size is the anchor span of the parent plus sizeDelta, and the pivot lands at the anchor
// point plus anchoredPosition. For "stretched" the width is 800 - 20 = 780; for "top right" the
// pivot is at (790, 590), so the lower left corner is at (690, 540).
struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  engine::Rect world;  // on the 800x600 screen
};

TEST_F(RectTransformTest, WorldRectanglesForAnchorsAndPivots) {
  const AnchorCase cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {350, 275, 100, 50}},
      {"centre moved",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 50},
       {10, -20},
       {360, 255, 100, 50}},
      {"bottom left pivot", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {20, 30}, {20, 30, 100, 50}},
      {"top right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {690, 540, 100, 50}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 780, 560}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 0}, {0, 0, 800, 80}},
      {"pivot top left",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 1},
       {100, 50},
       {0, 0},
       {400, 250, 100, 50}},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* r = Rect(c.name, nullptr, {0, 0}, {0, 0});
    r->SetAnchors(c.anchorMin, c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetSizeDelta(c.sizeDelta);
    r->SetAnchoredPosition(c.anchoredPosition);
    ExpectRect(r->worldRect(), c.world);
    EXPECT_EQ(r->anchoredPosition(), c.anchoredPosition);
  }
}

TEST_F(RectTransformTest, ChildrenFollowTheirAnchorsWhenTheScreenChanges) {
  RectTransform* corner = Rect("corner", nullptr, {-10, -10}, {100, 50});
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  corner->SetAnchoredPosition({-10, -10});
  RectTransform* strip = Rect("strip", nullptr, {0, 0}, {0, 80});
  strip->SetAnchors({0, 0}, {1, 0});
  strip->SetPivot({0.5f, 0});
  RectTransform* inStrip = Rect("inStrip", &strip->object(), {0, 0}, {40, 40});
  inStrip->SetAnchors({1, 0.5f}, {1, 0.5f});

  // The corner's pivot moves to (990, 490), which puts its lower left at (890, 440). The strip
  // widens to 1000, and its child follows at the second level: it is centred on the strip's right
  // edge, so it starts at 1000 - 20 = 980.
  Screen::Of(ctx).SetSize(1000, 500);
  ExpectRect(corner->worldRect(), {890, 440, 100, 50});
  ExpectRect(strip->worldRect(), {0, 0, 1000, 80});
  ExpectRect(inStrip->worldRect(), {980, 20, 40, 40});
  EXPECT_EQ(corner->anchoredPosition(), Vec2(-10, -10));
}

TEST_F(RectTransformTest, ScaleWithScreenSizeBlendsWidthAndHeight) {
  canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {400, 300};
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  Screen::Of(ctx).SetSize(1600, 300);  // 4x wide, 1x high
  canvas->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 4);
  canvas->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
  // Halfway between 4 and 1 gives 2, not 2.5: the blend is on ratios, so the result is the square
  // root of 4 * 1.
  canvas->matchWidthOrHeight = 0.5f;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);

  RectTransform* r = Rect("r", nullptr, {10, 0}, {100, 50});
  // The canvas size is counted in its own units: 1600 / 2 by 300 / 2. Rectangles on screen grow by
  // the same factor, so the 10 unit offset below becomes 20 pixels.
  EXPECT_EQ(canvas->rectTransform()->size(), Vec2(800, 150));
  ExpectRect(r->worldRect(), {800 - 100 + 20, 150 - 50, 200, 100});
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
  RectTransform* r = Rect("r", nullptr, {0, 0}, {100, 100});
  // The anchor point is the screen centre, (400, 300), so pixel (100, 100) reads as (-300, -200).
  // The link works both ways, as the next setter shows.
  r->transform().SetPosition({100, 100, 0});  // screen pixels
  EXPECT_EQ(r->anchoredPosition(), Vec2(-300, -200));
  r->SetAnchoredPosition({5, 5});
  EXPECT_EQ(r->transform().position(), Vec3(405, 305, 0));
}

TEST_F(RectTransformTest, PivotAndSizeChangesKeepTheAnchoredPosition) {
  RectTransform* parent = Rect("parent", nullptr, {0, 0}, {200, 200});
  RectTransform* child = Rect("child", &parent->object(), {0, 0}, {20, 20});
  child->SetAnchors({0, 0}, {0, 0});
  child->SetAnchoredPosition({10, 10});
  ExpectRect(child->worldRect(), {300 + 10 - 10, 200 + 10 - 10, 20, 20});

  // The parent's pivot stays at the canvas centre, so with the pivot in the lower left corner the
  // rectangle shifts up and right by half its size. The child hangs on that corner and moves by
  // the same amount.
  parent->SetPivot({0, 0});  // the parent's rectangle now starts at the canvas centre
  ExpectRect(parent->worldRect(), {400, 300, 200, 200});
  ExpectRect(child->worldRect(), {400, 300, 20, 20});
  EXPECT_EQ(child->anchoredPosition(), Vec2(10, 10));

  // The anchors meet in one point, so the span is zero and sizeDelta equals the size. Growth goes
  // away from the pivot, which leaves the child's corner in place.
  parent->SetSize({300, 300});
  EXPECT_EQ(parent->sizeDelta(), Vec2(300, 300));
  ExpectRect(child->worldRect(), {400, 300, 20, 20});
}

TEST_F(RectTransformTest, ReparentingKeepsTheRectangleOnScreenOrItsValues) {
  RectTransform* a = Rect("a", nullptr, {-200, 0}, {200, 200});
  RectTransform* b = Rect("b", nullptr, {200, 0}, {100, 100});
  RectTransform* stretched = Rect("s", &a->object(), {0, 0}, {-100, -100});
  stretched->SetAnchors({0, 0}, {1, 1});
  const engine::Rect before = stretched->worldRect();
  // Keeps the rectangle on screen, so its values have to change. It is 100x100 from a 200 wide
  // parent with a delta of -100; under the 100 wide b the same size needs a delta of 0.
  stretched->SetParent(b, true);
  ExpectRect(stretched->worldRect(), before);

  RectTransform* point = Rect("p", &a->object(), {30, 0}, {10, 10});
  // Keeps the values instead, so the point jumps: b is centred at (600, 300), and the offset of 30
  // now counts from there.
  point->SetParent(b, false);
  EXPECT_EQ(point->anchoredPosition(), Vec2(30, 0));
  ExpectRect(point->worldRect(), {600 + 30 - 5, 300 - 5, 10, 10});
}

TEST_F(RectTransformTest, RotationTurnsTheCornersAndTheLocalPoint) {
  RectTransform* r = Rect("r", nullptr, {0, 0}, {100, 20});
  r->SetRotation(90);
  EXPECT_NEAR(r->rotation(), 90, 1e-3f);
  ExpectRect(r->worldRect(), {390, 250, 20, 100});
  Vec2 local;
  // The point is 40 pixels above the centre. After a quarter turn counter-clockwise the
  // rectangle's own x axis points up, so locally this is (40, 0).
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, {400, 340}, nullptr, local));
  EXPECT_NEAR(local.x, 40, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  EXPECT_TRUE(RectangleContainsScreenPoint(*r, {400, 340}, nullptr));
  // This point would lie inside the rectangle without the turn, which spans 350 to 450. Turned, it
  // covers just 390 to 410, so a test that ignored the rotation would fail here.
  EXPECT_FALSE(RectangleContainsScreenPoint(*r, {440, 300}, nullptr));
}

TEST_F(RectTransformTest, ScreenPointToLocalPointUsesThePivotAsOrigin) {
  RectTransform* r = Rect("r", nullptr, {0, 0}, {200, 100});
  r->SetPivot({0, 0});
  r->SetAnchoredPosition({-100, -50});
  Vec2 local;
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, {310, 260}, nullptr, local));
  EXPECT_NEAR(local.x, 10, 1e-3f);
  EXPECT_NEAR(local.y, 10, 1e-3f);
  // The pivot moves to 400 - 100 * 2 = 200 pixels, so the same screen point is now (310 - 200) / 2
  // = 55 units from it.
  canvas->constantScaleFactor = 2;  // canvas units are now two pixels
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*r, {310, 260}, nullptr, local));
  EXPECT_NEAR(local.x, (310 - 400) / 2.0f + 100, 1e-3f);
}

TEST_F(RectTransformTest, CopiesKeepTheAnchoredPositionInTheirNewParent) {
  Object* tmpl = ctx.world().CreateTemplate("Line");
  auto* tr = tmpl->AddComponent<RectTransform>();
  tr->SetAnchors({0, 1}, {0, 1});
  tr->SetAnchoredPosition({50, -20});
  RectTransform* list = Rect("list", nullptr, {0, 0}, {400, 400});

  // The list covers x 200 to 600 and y 100 to 500. The copy is anchored to its top left corner, so
  // its centre is at (250, 480) and its lower left at (200, 430).
  Object* copy = ctx.world().Instantiate(*tmpl, &list->object());
  auto* cr = copy->GetComponent<RectTransform>();
  EXPECT_EQ(cr->anchoredPosition(), Vec2(50, -20));
  ExpectRect(cr->worldRect(), {200 + 50 - 50, 500 - 20 - 50, 100, 100});

  // Given a position, the copy goes to that point in the world, and the template's anchored
  // position does not apply.
  Object* placed = ctx.world().Instantiate(*tmpl, Vec3(100, 100, 0), kIdentity, &list->object());
  EXPECT_EQ(placed->transform().position(), Vec3(100, 100, 0));
}

TEST_F(RectTransformTest, SceneDataSetsTheRectangle) {
  const auto scene = nlohmann::json::parse(R"({
    "objects": [{"id": "c", "name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [{"id": "b", "name": "Box", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
          "sizeDelta": [60, 40], "anchoredPosition": [-5, 5]}},
        {"type": "Image", "fields": {"color": [1, 0, 0, 0.5]}}]}]}]})");
  // The loaded scene brings its own canvas, so the box is measured against that one and not the
  // fixture's. Anchor and pivot both sit in the lower right corner, 5 pixels in from each edge.
  LoadScene(ctx, scene, "ui.json");
  Object* box = ctx.world().Find("Box");
  ASSERT_NE(box, nullptr);
  ExpectRect(box->GetComponent<RectTransform>()->worldRect(), {800 - 5 - 60, 5, 60, 40});
  EXPECT_EQ(box->GetComponent<Image>()->color, (Color{1, 0, 0, 0.5f}));
}

}  // namespace
}  // namespace engine::tests
