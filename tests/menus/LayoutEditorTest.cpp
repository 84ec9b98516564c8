// The touch-control layout editor as a player uses it: a control chosen with its entry button,
// dragged by a finger on the editing surface, faded and resized with the sliders, saved in a
// file-backed preferences store and shown again in a new client; the colour helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "frame/SaveLoad.h"
#include "menus/CustomizeButton.h"
#include "menus/SetColor.h"
#include "menus/SimpleButton.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

using engine::Vec2;

constexpr float kDt = 1.0f / 60;

// Both points get a z of 0 so that the three-component helper can compare them.
void ExpectAt(Vec2 actual, Vec2 expected, float tolerance) {
  testsupport::ExpectNear({actual, 0}, {expected, 0}, tolerance);
}
// The control as designed: 100 x 60 canvas units, its centre 200 right of and 100 below the
// screen's centre.
constexpr Vec2 kDesigned{200, -100};
constexpr Vec2 kDesignedSize{100, 60};
// This and the next two are button centres in canvas units from the screen's centre. They lie 70
// apart, which keeps the 50-high buttons from overlapping.
constexpr Vec2 kEntry{-300, 250};
constexpr Vec2 kSave{-300, 180};
constexpr Vec2 kReset{-300, 110};

// `phone` sets both the phone and the touch-screen flag of the scripted platform; `canvasScale`
// goes to the canvas and to the conversion in Screen(), which must agree for taps to land.
struct EditorOptions {
  bool phone = true;
  float canvasScale = 1;
};

// One client with the editor screen on an 800 x 600 screen.
class Editor {
 public:
  // The types are registered and the preferences store is in place before Build creates the
  // components, so a saved layout can be found. After the closing frame the control already shows
  // its saved or designed look, and tests may check it at once.
  Editor(const std::filesystem::path& prefsFile, EditorOptions options = {})
      : ctx_("editor"), scope_(ctx_), options_(options) {
    RegisterGameTypes();
    engine::RegisterUiTypes();
    ctx_.SetPrefs(std::make_unique<engine::FilePrefs>(prefsFile));
    script = &engine::Input::Of(ctx_).UseScripted();
    script->SetScreenSize(800, 600);
    script->SetPlatform({.isPhone = options.phone, .isTouchScreen = options.phone});
    engine::Screen::Of(ctx_).SetSize(800, 600);
    engine::EventSystem::Of(ctx_);
    Build();
    Frames(1);
  }

  // A finger down at `from`, moved to `to` over a few frames, then lifted.
  void Drag(int finger, Vec2 from, Vec2 to, bool lift = true) {
    // Unlike Tap, this takes screen points and does not apply the canvas scale.
    script->TouchBegin(finger, from);
    Frames(1);
    // Four equal moves, one per frame: from (300, 400) to (240, 430) the finger passes (285,
    // 407.5), (270, 415) and (255, 422.5). The last move lands exactly on `to`.
    for (int i = 1; i <= 4; ++i) {
      script->TouchMove(finger, from + (to - from) * (static_cast<float>(i) / 4));
      Frames(1);
    }
    // The finger stays down for later steps of the test, which must move or end it through
    // `script`.
    if (!lift) return;
    script->TouchEnd(finger);
    Frames(1);
  }
  // Finger 9 is kept for taps so that it cannot clash with fingers 0 and 1, which the tests use
  // for dragging.
  void Tap(Vec2 canvasPoint) {
    script->TouchBegin(9, Screen(canvasPoint));
    Frames(1);
    script->TouchEnd(9);
    Frames(1);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) ctx_.Step(kDt);
  }
  // The canvas's centre is the middle of the 800 x 600 screen. kDesigned (200, -100) becomes (600,
  // 200) at scale 1 and (800, 100) at scale 2.
  Vec2 Screen(Vec2 canvasPoint) const {
    return canvasPoint * options_.canvasScale + Vec2{400, 300};
  }
  // This is the world position, which the tests compare with screen points, not the anchored
  // position in canvas units.
  Vec2 ControlAt() const {
    const engine::Vec3 p = control->transform().position();
    return {p.x, p.y};
  }
  Vec2 ControlSize() const { return control->size(); }
  float ImageAlpha() const { return control->GetComponent<engine::Image>()->color.a; }
  float CaptionAlpha() const { return caption->color.a; }
  engine::PrefsStore& prefs() { return ctx_.prefs(); }

  engine::ScriptedInput* script = nullptr;
  engine::RectTransform* control = nullptr;
  engine::Text* caption = nullptr;
  engine::Text* title = nullptr;
  engine::Slider* fade = nullptr;
  engine::Slider* size = nullptr;
  SimpleButton* button = nullptr;
  CustomizeButton* editor = nullptr;

 private:
  engine::Object* Rect(const std::string& name, engine::Object* parent, Vec2 at, Vec2 extent) {
    engine::Object* o = ctx_.world().CreateObject(name, parent);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(extent);
    rect->SetAnchoredPosition(at);
    return o;
  }
  // Names a CustomizeButton method by text, so renaming one there means changing the string here.
  // With `dynamic` set no argument is stored, because the slider and pointer events supply their
  // own. editorObject_ must exist before this is called.
  engine::PersistentCall Call(const std::string& method, engine::Value argument = {},
                              bool dynamic = false) {
    return {editorObject_, "CustomizeButton", method, dynamic, std::move(argument)};
  }
  void ButtonAt(const std::string& name, Vec2 at, engine::PersistentCall call) {
    engine::Object* o = Rect(name, canvas_, at, {120, 50});
    o->AddComponent<engine::Image>();
    o->AddComponent<engine::Button>()->onClick.persistentCalls.push_back(std::move(call));
  }
  engine::Slider* SliderAt(const std::string& name, Vec2 at, float min, float max,
                           const std::string& method) {
    engine::Object* o = Rect(name, canvas_, at, {200, 30});
    o->AddComponent<engine::Image>();
    auto* slider = o->AddComponent<engine::Slider>();
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
    // Attached after the range is set, so setting the limits cannot call the editor.
    slider->onValueChanged.persistentCalls.push_back(Call(method, {}, true));
    return slider;
  }

  // The canvas and the editor object come first because the helpers use them as parent and call
  // target. The CustomizeButton is added last, when the control, sliders and title it refers to
  // exist.
  void Build() {
    engine::World& world = ctx_.world();
    // Lives until the function returns, so it spans the creation of the whole screen and the
    // wiring of its references.
    engine::World::Construction construction(world);
    canvas_ = world.CreateObject("Canvas");
    canvas_->AddComponent<engine::RectTransform>();
    auto* canvas = canvas_->AddComponent<engine::Canvas>();
    canvas->constantScaleFactor = options_.canvasScale;
    editorObject_ = world.CreateObject("Editor");
    // Larger than the screen, so a drag may start at a point clear of the control. It is created
    // before the buttons and sliders, which therefore lie on top of it and get their own touches.
    engine::Object* surface = Rect("Surface", canvas_, {0, 0}, {2000, 2000});
    surface->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    auto* events = surface->AddComponent<engine::PointerEvents>();
    events->onPointerDown.persistentCalls.push_back(Call("OnPointerDown", {}, true));
    events->onDrag.persistentCalls.push_back(Call("OnPointerDrag", {}, true));
    events->onPointerUp.persistentCalls.push_back(Call("OnPointerUp", {}, true));

    engine::Object* jump = Rect("Jump", canvas_, kDesigned, kDesignedSize);
    control = jump->GetComponent<engine::RectTransform>();
    // Touches pass through the control to the surface, which does the dragging; the caption is set
    // up the same way.
    jump->AddComponent<engine::Image>()->raycastTarget = false;
    engine::Object* label = Rect("Caption", jump, {0, 0}, {100, 30});
    caption = label->AddComponent<engine::Text>();
    caption->raycastTarget = false;
    button = jump->AddComponent<SimpleButton>();
    button->rootBut = {control};
    button->childBut = {label->GetComponent<engine::RectTransform>()};
    // Must equal the argument of the JumpEntry button's SeleccionarBoton call, which chooses the
    // control by this name.
    button->NameButton = "jump";
    // Titles by language index: with `idioma` at 1 the title reads "Saltar".
    button->traductor = {"Jump", "Saltar", "Прыжок", "Pular"};

    ButtonAt("JumpEntry", kEntry, Call("SeleccionarBoton", std::string("jump")));
    ButtonAt("Save", kSave, Call("Guardar"));
    ButtonAt("Reset", kReset, Call("Reset"));
    // The setting scales an alpha of 0.2: 1 gives 0.2 and 0.5 gives 0.1.
    fade = SliderAt("Transparency", {0, 250}, 0, 1, "Transparencia");
    // The designed size is multiplied by one plus this value: 0 keeps 100 x 60, 0.5 gives 150 x
    // 90, and 1 gives 200 x 120.
    size = SliderAt("Size", {0, 200}, -0.5f, 1, "Escala");
    title = Rect("Title", canvas_, {250, 250}, {200, 40})->AddComponent<engine::Text>();
    title->raycastTarget = false;

    editor = editorObject_->AddComponent<CustomizeButton>();
    editor->tittle = title;
    editor->canvas = canvas;
    editor->buttons = {button};
    editor->transparencia = fade;
    editor->escala = size;
  }

  engine::Context ctx_;
  engine::ContextScope scope_;
  EditorOptions options_;
  engine::Object* canvas_ = nullptr;
  engine::Object* editorObject_ = nullptr;
};

class LayoutEditorTest : public ::testing::Test {
 protected:
  // Editors opened on this path within one test share their saved layout; the fixture is built
  // anew for each test, so tests do not.
  std::filesystem::path PrefsFile() const { return folder_.path() / "prefs.json"; }

  testsupport::TempFolder folder_{"layout-editor"};
};

// Holds at canvas scale 1 only: (600, 200).
constexpr Vec2 kDesignedScreen = kDesigned + Vec2{400, 300};

TEST_F(LayoutEditorTest, AControlNeverSavedShowsAsDesignedAtTheFullTransparencySetting) {
  Editor e(PrefsFile());
  ExpectAt(e.ControlAt(), kDesignedScreen, 1e-4f);
  ExpectAt(e.ControlSize(), kDesignedSize, 1e-4f);
  EXPECT_FLOAT_EQ(e.ImageAlpha(), 0.2f);
  EXPECT_FLOAT_EQ(e.CaptionAlpha(), 0.2f);
  SaveLoad::idioma.get() = 1;
  e.Tap(kEntry);
  EXPECT_EQ(e.title->text, "Saltar");
  EXPECT_FLOAT_EQ(e.fade->value(), 1);
  EXPECT_FLOAT_EQ(e.size->value(), 0);
  // Showing and choosing a control must not write its settings; that is left to the Save button.
  EXPECT_FALSE(e.prefs().HasKey("JumpT"));
}

TEST_F(LayoutEditorTest, ALayoutEditedWithAFingerAndTheSlidersIsSavedAndShownAgain) {
  {
    // The enclosing block destroys this client before the next one opens, so the layout can reach
    // it only through the file.
    Editor e(PrefsFile());
    e.Tap(kEntry);
    // The drag starts far from the control at (600, 200). Only the finger's offset of (-60, 30)
    // counts, which takes the control to (540, 230).
    e.Drag(0, {300, 400}, {240, 430});
    ExpectAt(e.ControlAt(), kDesignedScreen + Vec2(-60, 30), 1e-3f);
    e.fade->SetValue(0.5f);
    e.size->SetValue(0.5f);
    EXPECT_FLOAT_EQ(e.ImageAlpha(), 0.1f);
    EXPECT_FLOAT_EQ(e.CaptionAlpha(), 0.1f);
    ExpectAt(e.ControlSize(), Vec2(150, 90), 1e-3f);
    e.Tap(kSave);
  }
  Editor again(PrefsFile());
  EXPECT_FLOAT_EQ(again.prefs().GetFloat("JumpT"), 0.5f);
  EXPECT_FLOAT_EQ(again.prefs().GetFloat("JumpE"), 0.5f);
  ExpectAt(again.ControlAt(), kDesignedScreen + Vec2(-60, 30), 1e-3f);
  ExpectAt(again.ControlSize(), Vec2(150, 90), 1e-3f);
  EXPECT_FLOAT_EQ(again.ImageAlpha(), 0.1f);
  // The sliders take over the stored values once the control is chosen.
  again.Tap(kEntry);
  EXPECT_FLOAT_EQ(again.fade->value(), 0.5f);
  EXPECT_FLOAT_EQ(again.size->value(), 0.5f);
}

// The half-extents are the size times the canvas's scale: the edge stops on the screen's edge.
TEST_F(LayoutEditorTest, AControlDraggedOrGrownPastTheEdgeStopsOnIt) {
  struct Case {
    const char* name;
    float scale;
    Vec2 drag;
    Vec2 expected;
  };
  // To the right, 600 + 500 would be 1100, but the 100-wide control stops at 800 - 50 = 750. At
  // the bottom, 200 - 400 stops at 30, half the height. At scale 2 the half-extents are 100 and 60
  // pixels, so the top-left stop is (100, 600 - 60).
  const std::vector<Case> cases = {
      {"right", 1, {500, 0}, {750, 200}},
      {"bottom", 1, {0, -400}, {600, 30}},
      {"left and top at scale 2", 2, {-2000, 900}, {100, 540}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name is also its file name, which gives each case a preferences file of its own.
    Editor e(folder_.path() / (std::string(c.name) + ".json"), {.canvasScale = c.scale});
    e.Tap(kEntry);
    e.Drag(0, {300, 100}, Vec2{300, 100} + c.drag);
    ExpectAt(e.ControlAt(), c.expected, 1e-3f);
  }
  Editor e(PrefsFile());
  e.Tap(kEntry);
  e.Drag(0, {300, 100}, {900, 100});  // to the right edge: x 750
  // Half the new width is 100, so x moves from 750 to 700. Half the new height is 60, and y can
  // stay at 200.
  e.size->SetValue(1);                // 200 wide: pushed back in
  ExpectAt(e.ControlAt(), Vec2(700, 200), 1e-3f);
}

TEST_F(LayoutEditorTest, OnlyTheFirstPointerDragsAndOnAPhoneOnlyWithOneFingerDown) {
  Editor e(PrefsFile());
  e.Tap(kEntry);
  // Finger 0 stays down through the rest of the test; the later moves belong to this same drag.
  e.Drag(0, {300, 100}, {350, 100}, false);
  const Vec2 moved = kDesignedScreen + Vec2(50, 0);
  ExpectAt(e.ControlAt(), moved, 1e-3f);
  // A second finger drags: nothing moves, and the first's drag is ignored while both are down.
  e.Drag(1, {300, 100}, {400, 150}, false);
  ExpectAt(e.ControlAt(), moved, 1e-3f);
  e.script->TouchMove(0, {400, 50});
  e.Frames(1);
  ExpectAt(e.ControlAt(), moved, 1e-3f);
  // With the second finger gone, the first drags on from where it went down.
  e.script->TouchEnd(1);
  e.Frames(1);
  // Measured from the touch-down point (300, 100) the offset is (110, -50), so the control goes
  // from its designed (600, 200) to (710, 150). The move made while two fingers were down leaves
  // no trace in the result.
  e.script->TouchMove(0, {410, 50});
  e.Frames(1);
  ExpectAt(e.ControlAt(), kDesignedScreen + Vec2(110, -50), 1e-3f);
}

TEST_F(LayoutEditorTest, ResetShowsTheDesignedLayoutAndWritesNothing) {
  Editor e(PrefsFile());
  e.Tap(kEntry);
  e.Drag(0, {300, 100}, {360, 70});
  e.fade->SetValue(0.3f);
  e.size->SetValue(0.8f);
  e.Tap(kReset);
  ExpectAt(e.ControlAt(), kDesignedScreen, 1e-3f);
  ExpectAt(e.ControlSize(), kDesignedSize, 1e-3f);
  EXPECT_FLOAT_EQ(e.ImageAlpha(), 0.2f);
  EXPECT_FLOAT_EQ(e.fade->value(), 1);
  EXPECT_FLOAT_EQ(e.size->value(), 0);
  // Save is not tapped in this test, so a key found here would have been written by the editing or
  // by Reset.
  for (const char* key : {"JumpT", "JumpE", "JumpPX", "JumpPY"})
    EXPECT_FALSE(e.prefs().HasKey(key));
}

// A layout saved on a larger screen (or in the other orientation) is brought onto this one.
TEST_F(LayoutEditorTest, ASavedPositionOffTheScreenLoadsOnIt) {
  {
    // Writes the file directly, as an earlier client would have left it, and closes the store
    // before the editor opens the same path.
    engine::FilePrefs saved(PrefsFile());
    saved.SetFloat("JumpPX", 5000);
    saved.SetFloat("JumpPY", -100);
    saved.Save();
  }
  Editor e(PrefsFile());
  // No size was saved, so the designed half-extents of 50 and 30 apply: 5000 comes back to 750 and
  // -100 to 30.
  ExpectAt(e.ControlAt(), Vec2(750, 30), 1e-3f);
}

// ---- colours ----

TEST(SetColorTest, HexHelpersFollowTheirTable) {
  EXPECT_EQ(SetColor::HexToDec("FF"), 255);
  EXPECT_EQ(SetColor::HexToDec("0a"), 10);
  // Signs, a 0x prefix, the empty text and a number too large for an int give no value, not a
  // partial or wrapped one.
  for (const char* bad : {"", "G1", "-1", "0x1F", "+1", "FFFFFFFFFF"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SetColor::HexToDec(bad), std::nullopt);
  }
  struct Dec {
    int value;
    const char* hex;
  };
  // Two digits are the minimum, not the maximum: 256 gives "100". Negative values become "00".
  for (const Dec& d :
       {Dec{10, "0A"}, Dec{0, "00"}, Dec{255, "FF"}, Dec{256, "100"}, Dec{-5, "00"}}) {
    EXPECT_EQ(SetColor::DecToHex(d.value), d.hex) << d.value;
  }
  struct Fraction {
    float value;
    const char* hex;
  };
  // 127.5 goes to 128, the even neighbour; 0.5/255 off 1.5 goes to 2.
  for (const Fraction& f : {Fraction{0.5f, "80"}, Fraction{0, "00"}, Fraction{1, "FF"},
                            Fraction{1.5f / 255, "02"}, Fraction{2, "FF"}, Fraction{-1, "00"}}) {
    // Values outside 0 to 1 are clamped first, so 2 gives "FF" and -1 gives "00".
    EXPECT_EQ(SetColor::FloatNormalizedToHex(f.value), f.hex) << f.value;
  }
  // The way back is not exact: 0.5 is written as "80", which reads as 128/255, about 0.502.
  EXPECT_FLOAT_EQ(*SetColor::HexToFloatNormalized("80"), 128.0f / 255);
  const std::optional<engine::Color> orange = SetColor::ParseColor("FF8000");
  // Stops the test before the checks below read an empty optional.
  ASSERT_TRUE(orange);
  EXPECT_FLOAT_EQ(orange->r, 1);
  EXPECT_NEAR(orange->g, 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(orange->b, 0);
  EXPECT_FLOAT_EQ(orange->a, 1);
  // Exactly six hex digits are accepted; "ff80-0" has the right length but a sign in its last
  // pair.
  for (const char* bad : {"#FF8000", "FF800", "FF80001", "GG8000", "ff80-0"}) {
    EXPECT_EQ(SetColor::ParseColor(bad), std::nullopt) << bad;
  }
}

// An image and a text with different colours and alphas, both handed to one SetColor, so a mix-up
// between them or between channels shows in the comparisons.
class SetColorGroup : public ::testing::Test {
 protected:
  SetColorGroup() : scope_(ctx) {
    RegisterGameTypes();
    engine::RegisterUiTypes();
    engine::World::Construction construction(ctx.world());
    engine::Object* imageObject = ctx.world().CreateObject("Image");
    imageObject->AddComponent<engine::RectTransform>();
    image = imageObject->AddComponent<engine::Image>();
    image->color = {0.1f, 0.2f, 0.3f, 0.4f};
    engine::Object* textObject = ctx.world().CreateObject("Text");
    textObject->AddComponent<engine::RectTransform>();
    text = textObject->AddComponent<engine::Text>();
    text->color = {0.5f, 0.6f, 0.7f, 0.8f};
    colour = ctx.world().CreateObject("Colour")->AddComponent<SetColor>();
    // An empty slot keeps its place, so the remembered colours stay aligned.
    colour->butCol = {nullptr, image};
    colour->textCol = {text};
  }
  engine::Context ctx;
  engine::ContextScope scope_;
  engine::Image* image = nullptr;
  engine::Text* text = nullptr;
  SetColor* colour = nullptr;
};

TEST_F(SetColorGroup, ACodeRecoloursKeepingAlphaAndTheOldColoursComeBack) {
  colour->Color("FF8000");
  EXPECT_EQ(image->color, (engine::Color{1, 128.0f / 255, 0, 0.4f}));
  EXPECT_EQ(text->color, (engine::Color{1, 128.0f / 255, 0, 0.8f}));
  // Alpha is changed between recolouring and restoring to show that the return brings back red,
  // green and blue but leaves the current alpha of 0.9.
  image->color.a = 0.9f;
  colour->ReturnOriginalColor();
  EXPECT_EQ(image->color, (engine::Color{0.1f, 0.2f, 0.3f, 0.9f}));
  EXPECT_EQ(text->color, (engine::Color{0.5f, 0.6f, 0.7f, 0.8f}));
  // Restoring also empties the memory, so a second return cannot overwrite colours set since.
  EXPECT_TRUE(colour->butList.empty());
  // Nothing remembered: nothing changes.
  image->color = {0.3f, 0.3f, 0.3f, 1};
  colour->ReturnOriginalColor();
  EXPECT_EQ(image->color, (engine::Color{0.3f, 0.3f, 0.3f, 1}));
}

TEST_F(SetColorGroup, AnInvalidCodeChangesNothing) {
  engine::log::Capture log;
  colour->Color("#00FF00");
  EXPECT_EQ(image->color, (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
  // The code is rejected before any colour is remembered, so a later ReturnOriginalColor would
  // have nothing to restore.
  EXPECT_TRUE(colour->butList.empty());
  // One message for the whole call, not one for each image or text in the group.
  EXPECT_EQ(log.Count("SetColor on 'Colour': \"#00FF00\" is not a colour code RRGGBB; the "
                      "colours stay"),
            1u);
}

}  // namespace
}  // namespace cumbre::test
