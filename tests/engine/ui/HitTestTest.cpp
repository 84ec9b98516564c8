/*
 * Builds small trees of panels, asks the event system what lies under a screen point, and compares
 * the hits from front to back. Later siblings cover earlier ones, children cover their parents,
 * and a canvas with a higher sorting order covers one with a lower order. Other tests take a panel
 * out of the result through its own flags, an inactive object or a canvas group, or change one
 * scene step by step and query after each change. Group inheritance is also checked directly,
 * without a raycast.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace engine::tests {
namespace {

class HitTestTest : public UiFixture {
 protected:
  // Reduces the hits to object names in the order RaycastAll returns them, so one comparison
  // checks both which objects were hit and how they are stacked. No hit gives an empty list.
  std::vector<std::string> NamesAt(Vec2 screen) {
    std::vector<std::string> names;
    for (const UiHit& hit : events.RaycastAll(screen)) names.push_back(hit.name());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(HitTestTest, HitsComeFrontToBack) {
  Image* back = Panel("back", nullptr, {0, 0}, {400, 400});
  Panel("child", &back->object(), {0, 0}, {100, 100});
  Panel("front", nullptr, {50, 0}, {200, 200});
  EXPECT_EQ(NamesAt(At({0, 0})), (Names{"front", "child", "back"}));
  // At x = -120 the point is left of both child (-50 to 50) and front (-50 to 150), but still
  // inside back (-200 to 200).
  EXPECT_EQ(NamesAt(At({-120, 0})), (Names{"back"}));
  EXPECT_EQ(NamesAt(At({500, 500})), Names{});

  // Moving a parent takes its subtree along: child passes front together with back, and still lies
  // before its own parent.
  back->transform().SetAsLastSibling();
  EXPECT_EQ(NamesAt(At({0, 0})), (Names{"child", "back", "front"}));
}

TEST_F(HitTestTest, HigherSortingOrderCanvasesAreInFront) {
  Panel("low", nullptr, {0, 0}, {100, 100});
  Object* top = ctx.world().CreateObject("Top");
  top->AddComponent<RectTransform>();
  auto* topCanvas = top->AddComponent<Canvas>();
  Panel("high", top, {0, 0}, {100, 100});
  // The order outranks creation: "high" was made after "low" and still falls behind it while its
  // canvas has the lower order. Setting the field is enough for the next query to see it.
  topCanvas->sortingOrder = -1;
  EXPECT_EQ(NamesAt(At({0, 0})), (Names{"low", "high"}));
  topCanvas->sortingOrder = 1;
  EXPECT_EQ(NamesAt(At({0, 0})), (Names{"high", "low"}));
  top->SetActive(false);
  EXPECT_EQ(NamesAt(At({0, 0})), (Names{"low"}));
}

TEST_F(HitTestTest, OnlyLiveRaycastTargetsAreHit) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; whatever they change reaches
    // them as an argument.
    void (*spoil)(Image& image, Object& holder);
  };
  const Case cases[] = {
      {"not a raycast target", [](Image& i, Object&) { i.raycastTarget = false; }},
      {"graphic disabled", [](Image& i, Object&) { i.SetEnabled(false); }},
      {"object inactive", [](Image& i, Object&) { i.object().SetActive(false); }},
      {"parent inactive", [](Image&, Object& holder) { holder.SetActive(false); }},
      {"group blocks no raycasts",
       [](Image&, Object& holder) { holder.AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* holder = Rect("holder", nullptr, {0, 0}, {300, 300});
    Image* target = Panel("target", &holder->object(), {0, 0}, {100, 100});
    // Proves that the panel can be hit before it is spoiled. Without this, a panel that was never
    // hit would pass the empty check below.
    ASSERT_EQ(NamesAt(At({0, 0})), (Names{"target"}));
    c.spoil(*target, holder->object());
    EXPECT_EQ(NamesAt(At({0, 0})), Names{});
    // Removes this case's holder before the next case builds another one in the same place.
    ctx.world().DestroyImmediate(&holder->object());
  }
}

// The outer group lets pointers through, which would normally reach down to the panel. The inner
// group stops that inheritance, and its own blocksRaycasts was left untouched, so the panel is
// hit.
TEST_F(HitTestTest, AGroupThatIgnoresItsParentsStillCatchesPointers) {
  RectTransform* outer = Rect("outer", nullptr, {0, 0}, {300, 300});
  outer->object().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  RectTransform* inner = Rect("inner", &outer->object(), {0, 0}, {200, 200});
  inner->object().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
  Panel("shown", &inner->object(), {0, 0}, {100, 100});
  EXPECT_EQ(NamesAt(At({0, 0})), (Names{"shown"}));
}

TEST_F(HitTestTest, HitsCarryNameTagLayerAndTexts) {
  Image* panel = Panel("Panel", nullptr, {0, 0}, {100, 100});
  panel->object().SetTag("Untagged");
  panel->object().SetLayer(5);
  auto* text = Rect("Caption", &panel->object(), {0, 0}, {50, 20})->object().AddComponent<Text>();
  text->object().SetTag("Label");
  const auto hits = events.RaycastAll(At({0, 0}));
  // Asserted rather than expected, because the lines below index both hits and must not run on a
  // shorter list.
  ASSERT_EQ(hits.size(), 2u);
  // The caption is a child of the panel, so it comes first. Each hit reports the data of its own
  // object: the tag set on the text and the layer set on the panel.
  EXPECT_EQ(hits[0].name(), "Caption");
  EXPECT_EQ(hits[0].tag(), "Label");
  EXPECT_EQ(hits[0].graphic, text);
  EXPECT_EQ(hits[1].name(), "Panel");
  EXPECT_EQ(hits[1].layer(), 5);
  EXPECT_EQ(hits[1].canvas, canvas);
}

// A graphic type of the game's own whose graphic part does not start the object.
struct Padding {
  // The virtual destructor makes Padding polymorphic, so common compilers place it first and the
  // Image part at an offset. A pointer to the whole object is then not the address of its Image,
  // and code that skips the proper base conversion would read the wrong memory.
  virtual ~Padding() = default;
  double pad = 0;
};
class PaddedImage : public Padding, public Image {};

// One scene changed step by step, within a frame and across frames: every query sees the tree
// as it is at that moment.
TEST_F(HitTestTest, HitsFollowEveryChangeToTheTree) {
  Image* back = Panel("back", nullptr, {0, 0}, {400, 400});
  Image* child = Panel("child", &back->object(), {0, 0}, {100, 100});
  Image* front = Panel("front", nullptr, {50, 0}, {200, 200});
  RectTransform* away = Rect("away", nullptr, {300, 200}, {50, 50});
  // Each step starts from the scene the earlier ones left, so expected lists the hits for the sum
  // of the changes so far. "group disabled", for example, needs the group that the step before it
  // added. Inserting or reordering steps means working out the later lists again.
  struct Step {
    const char* name;
    std::function<void()> change;
    Names expected;
    // Starts a new frame between the change and the query. Where it is false, the change must show
    // within the same frame.
    bool newFrame;
  };
  const Step steps[] = {
      {"as built", [] {}, {"front", "child", "back"}, false},
      {"raycast target off", [&] { child->raycastTarget = false; }, {"front", "back"}, false},
      {"raycast target on",
       [&] { child->raycastTarget = true; },
       {"front", "child", "back"},
       false},
      {"object off", [&] { front->object().SetActive(false); }, {"child", "back"}, false},
      {"object on", [&] { front->object().SetActive(true); }, {"front", "child", "back"}, true},
      {"graphic disabled", [&] { back->SetEnabled(false); }, {"front", "child"}, false},
      {"graphic enabled", [&] { back->SetEnabled(true); }, {"front", "child", "back"}, false},
      {"moved off the point",
       [&] {
         // The panel is 200 wide, so it now spans -400 to -200 and no longer covers the queried
         // centre.
         front->rectTransform()->SetAnchoredPosition({-300, 0});
       },
       {"child", "back"},
       false},
      {"moved back",
       [&] {
         front->rectTransform()->SetAnchoredPosition({50, 0});
       },
       {"front", "child", "back"},
       false},
      {"created in front",
       [&] {
         Panel("late", nullptr, {0, 0}, {20, 20});
       },
       {"late", "front", "child", "back"},
       false},
      {"graphic of the game's type added",
       [&] {
         // "away" was created before "late" and gets its graphic after it. It still ranks by its
         // place in the tree, behind "late" and in front of "front", not by when the graphic was
         // added.
         away->object().AddComponent<PaddedImage>();
         // Brings the object over the queried point. Before this step it was off to the side and
         // carried no graphic.
         away->SetAnchoredPosition({0, 0});
       },
       {"late", "away", "front", "child", "back"},
       false},
      {"re-parented under the back",
       [&] { front->rectTransform()->SetParent(back->rectTransform()); },
       {"late", "away", "front", "child", "back"},
       true},
      {"sent to the back of its siblings",
       [&] { front->transform().SetSiblingIndex(0); },
       {"late", "away", "child", "front", "back"},
       false},
      {"group blocks raycasts",
       [&] { back->object().AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       {"late", "away"},
       false},
      {"group disabled",
       [&] { back->object().GetComponent<CanvasGroup>()->SetEnabled(false); },
       {"late", "away", "child", "front", "back"},
       false},
      {"destroyed",
       [&] { ctx.world().DestroyImmediate(&child->object()); },
       {"late", "away", "front", "back"},
       false},
      {"canvas off", [&] { canvasObject->SetActive(false); }, {}, false},
      {"canvas on",
       [&] { canvasObject->SetActive(true); },
       {"late", "away", "front", "back"},
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    if (step.newFrame) events.BeginFrame(kDt);
    EXPECT_EQ(NamesAt(At({0, 0})), step.expected);
    EXPECT_EQ(NamesAt(At({0, 0})), step.expected);  // asked again, the same
  }
}

TEST_F(HitTestTest, AlphaAndInteractableInheritThroughGroups) {
  RectTransform* outer = Rect("outer", nullptr, {0, 0}, {300, 300});
  auto* outerGroup = outer->object().AddComponent<CanvasGroup>();
  outerGroup->alpha = 0.5f;
  RectTransform* inner = Rect("inner", &outer->object(), {0, 0}, {200, 200});
  auto* innerGroup = inner->object().AddComponent<CanvasGroup>();
  innerGroup->alpha = 0.5f;
  // Alpha multiplies up the chain of groups: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(inner->object()), 0.25f);
  outerGroup->interactable = false;
  EXPECT_FALSE(CanvasGroup::InteractableAt(inner->object()));
  // Cuts the inner object off from the outer group, so it is interactable again and its alpha is
  // the inner 0.5 alone.
  innerGroup->ignoreParentGroups = true;
  EXPECT_TRUE(CanvasGroup::InteractableAt(inner->object()));
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(inner->object()), 0.5f);
  // A disabled group counts for nothing, including its ignoreParentGroups. The alpha is again 0.5,
  // but this time it is the outer group's; the interactable check tells the two apart, as the
  // outer group refuses input.
  innerGroup->SetEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(inner->object()), 0.5f);
  EXPECT_FALSE(CanvasGroup::InteractableAt(inner->object()));
}

}  // namespace
}  // namespace engine::tests
