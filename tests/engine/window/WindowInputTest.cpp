// The window's mouse, keys and touches as the game's input: no display needed, the window's
// events are handed to the input as the window would hand them.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/window/WindowInput.h"

namespace engine {
namespace {

// Feeds mouse, key, finger and text events straight into a WindowInput and checks what the game
// then reads through Input and what the widgets do with it. The fixture makes the WindowInput the
// context's input source and loads a small panel with a button, a field and a dropdown. The tests
// alternate event calls with Step, because pointer and key changes are read after the next step.
// Points go in measured from the top left and are read from the bottom left, so y becomes 300 - y.
constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 300;

// A button on the left half, an input field on the right and a dropdown at the top, on a canvas
// over the screen.
const char* kPanel = R"({"objects": [
  {"id": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"id": "button", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [-100, 0], "sizeDelta": [100, 60]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"targetGraphic": "button"}}]},
    {"id": "field", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [100, 0], "sizeDelta": [150, 40]}},
      {"type": "Image"},
      {"type": "InputField", "fields": {"targetGraphic": "field", "textComponent": "fieldText"}}],
     "children": [{"id": "fieldText", "components": [
      {"type": "RectTransform"}, {"type": "Text", "fields": {"raycastTarget": false}}]}]},
    {"id": "choice", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 100], "sizeDelta": [120, 30]}},
      {"type": "Image"},
      {"type": "Dropdown", "fields": {"targetGraphic": "choice",
        "options": [{"text": "Uno"}, {"text": "Dos"}, {"text": "Tres"}]}}]}]}]})";

class WindowInputTest : public ::testing::Test {
 protected:
  // The component types are registered before the scene that names them is loaded, and the input
  // source is in place before the first step. The closing Step runs one frame, so a test's first
  // event meets a panel that has already been stepped once.
  void SetUp() override {
    cumbre::app::RegisterTypes();
    ASSERT_TRUE(cumbre::app::PrepareClient(ctx_, CUMBRE_SOURCE_DIR));
    auto source = std::make_unique<WindowInput>(ctx_, kPanelWidth, kPanelHeight);
    // The raw pointer is taken before the move, since the Input owns the source from the next line
    // on. The tests use it to send events and must not delete it.
    input_ = source.get();
    Input::Of(ctx_).SetSource(std::move(source));
    LoadScene(ctx_, nlohmann::json::parse(kPanel), "panel.json");
    button_ = ctx_.world().FindComponent<Button>();
    button_->onClick.AddListener([this] { ++clicks_; });
    Step();
  }

  void Step() { ctx_.Step(1 / 60.0f); }
  const Input& input() { return Input::Of(ctx_); }

  // Declared before scope_, so the context exists when the scope is built on it and outlives the
  // scope on the way out.
  Context ctx_{"window input", 1};
  ContextScope scope_{ctx_};
  WindowInput* input_ = nullptr;
  Button* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(WindowInputTest, TheButtonsAreFingersAtTheGamesPointsAndStayTheMouses) {
  EXPECT_FALSE(input().isPhone());
  EXPECT_TRUE(input().isTouchScreen());
  EXPECT_EQ(input().screenWidth(), kPanelWidth);

  // Window points are from the top left, the game's from the bottom left.
  input_->MouseButton(MouseButton::Left, true, {50, 100});
  // Both buttons go down at one point in one step, yet they stay two touches told apart by finger
  // id: 0 for the left, 1 for the right.
  input_->MouseButton(MouseButton::Right, true, {50, 100});
  Step();
  ASSERT_EQ(input().touchCount(), 2);
  EXPECT_EQ(input().GetTouch(0).fingerId, 0);
  EXPECT_EQ(input().GetTouch(1).fingerId, 1);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
  // 100 from the top of a 300-pixel window is 300 - 100 = 200 from the bottom; x is unchanged.
  EXPECT_EQ(input().GetTouch(0).position, Vec2(50, 200));
  EXPECT_TRUE(input().GetMouseButtonDown(0));
  EXPECT_TRUE(input().GetMouseButtonDown(1));
  EXPECT_EQ(input().mousePosition(), Vec2(50, 200));

  input_->MouseMotion({80, 90});
  Step();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Moved);
  // One motion moves the touches of both held buttons. Going from (50, 100) to (80, 90) is 30 to
  // the right and, with y turned over, from 200 up to 210: a delta of +10.
  EXPECT_EQ(input().GetTouch(1).deltaPosition, Vec2(30, 10));
  EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 30 * Input::kMouseAxisPerPixel);

  input_->MouseButton(MouseButton::Left, false, {80, 90});
  Step();
  // A lifted finger still counts in the step that reports it as Ended, so there are two touches
  // here and one only after the following Step.
  ASSERT_EQ(input().touchCount(), 2);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input().GetMouseButtonUp(0));
  EXPECT_TRUE(input().GetMouseButton(1));
  Step();
  EXPECT_EQ(input().touchCount(), 1);
}

// Press and release fall in separate steps, so the pressed state can be seen between them. The
// second Step after the release would show a click that was counted again a frame later.
TEST_F(WindowInputTest, AClickOnAButtonClicksItOnce) {
  // The button's centre: (100, 150) from the bottom left, so (100, 150) from the top too.
  input_->MouseButton(MouseButton::Left, true, {100, 150});
  Step();
  EXPECT_TRUE(button_->isPressed());
  input_->MouseButton(MouseButton::Left, false, {100, 150});
  Step();
  Step();
  EXPECT_EQ(clicks_, 1);
}

TEST_F(WindowInputTest, KeysKeepTheirNamesAndTypingGoesToTheFocusedField) {
  input_->Key("r", true);
  // A name that is not a key goes in beside a real one in the same step, and must not keep "r"
  // from being seen.
  input_->Key("no such key", true);
  Step();
  EXPECT_TRUE(input().GetKeyDown("r"));
  input_->Key("r", false);
  Step();
  EXPECT_TRUE(input().GetKeyUp("r"));

  auto* field = ctx_.world().FindComponent<InputField>();
  input_->TypeText("ignored");  // nothing has the focus yet
  // The field's centre: x is 200 + 100 from the left, and y 150 is half the height, the same from
  // either edge.
  input_->MouseButton(MouseButton::Left, true, {300, 150});
  Step();
  input_->MouseButton(MouseButton::Left, false, {300, 150});
  Step();
  ASSERT_TRUE(field->isFocused());
  input_->TypeText("Ana");
  // Text and backspace reach the field at once and in call order, with no Step between: "Ana"
  // loses its last letter to become "An", and "ita" makes it "Anita". The earlier "ignored" must
  // leave no trace.
  input_->Key("backspace", true);
  input_->TypeText("ita");
  EXPECT_EQ(field->text(), "Anita");
}

TEST_F(WindowInputTest, AClickOnAnEntryOfAnOpenDropdownChoosesIt) {
  auto* dropdown = ctx_.world().FindComponent<Dropdown>();
  const auto click = [this](Vec2 windowPoint) {
    input_->MouseButton(MouseButton::Left, true, windowPoint);
    Step();
    input_->MouseButton(MouseButton::Left, false, windowPoint);
    Step();
  };
  click({200, 50});  // the dropdown itself, 250 from the bottom
  ASSERT_TRUE(dropdown->isExpanded());
  // The list hangs below it, one 30-pixel entry per option: "Dos" is 190 from the bottom.
  click({200, 110});
  // Values count from zero, so "Dos" is 1. The dropdown's lower edge is at 250 - 15 = 235 from the
  // bottom: "Uno" takes 205 to 235 and "Dos" 175 to 205, whose middle is 190, or 110 from the top.
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(input().touchCount(), 0) << "the press that chose went no further";
  click({200, 110});  // closed, the same point is nothing of the dropdown's
  EXPECT_EQ(dropdown->value(), 1);
}

TEST_F(WindowInputTest, WhileABotPlaysTheWindowsPointersAreLeftOut) {
  input_->LeavePointersToScript(true);
  // The script's points are already the game's, from the bottom left, so (10, 10) is read back
  // without turning y over.
  input_->script().TouchBegin(0, {10, 10});  // the bot's finger
  input_->MouseButton(MouseButton::Left, true, {200, 200});
  input_->MouseMotion({220, 200});
  input_->Finger(5, TouchPhase::Began, {30, 30});
  input_->Key("space", true);
  Step();
  // The left button and finger 5 are both down in the window, but the bot's finger is the one
  // touch the game sees.
  ASSERT_EQ(input().touchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).position, Vec2(10, 10));
  EXPECT_FALSE(input().GetMouseButton(0));
  EXPECT_TRUE(input().GetKeyDown("space")) << "keys still come through";
  input_->MouseButton(MouseButton::Left, false, {220, 200});
  input_->script().TouchEnd(0);
  Step();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(WindowInputTest, ATouchScreensFingersComeAfterTheMouseButtons) {
  input_->Finger(7001, TouchPhase::Began, {10, 20});
  input_->Finger(7002, TouchPhase::Began, {30, 40});
  Step();
  ASSERT_EQ(input().touchCount(), 2);
  // The window's own ids, 7001 and 7002, are replaced by consecutive finger ids from
  // kFirstTouchFinger, in the order the fingers went down.
  EXPECT_EQ(input().GetTouch(0).fingerId, WindowInput::kFirstTouchFinger);
  EXPECT_EQ(input().GetTouch(1).fingerId, WindowInput::kFirstTouchFinger + 1);
  EXPECT_EQ(input().GetTouch(1).position, Vec2(30, kPanelHeight - 40));
  input_->Finger(7001, TouchPhase::Ended, {10, 20});
  input_->Finger(7009, TouchPhase::Moved, {0, 0});  // a finger never seen going down
  Step();
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);

  input_->Key("space", true);
  Step();
  // Finger 7002 and the space key are still down here. Releasing them shows as a key-up for one
  // step, and after the next step neither is left.
  input_->ReleaseAll();  // the window lost the focus
  Step();
  EXPECT_TRUE(input().GetKeyUp("space"));
  Step();
  EXPECT_EQ(input().touchCount(), 0);
  EXPECT_FALSE(input().GetKey("space"));
}

}  // namespace
}  // namespace engine
