/*
 * Drives sliders, toggles, dropdowns, input fields and filled images on the fixture's canvas, and
 * checks both the state they end in and the calls their listeners get. Values go in two ways:
 * through setters, and through simulated pointer presses at canvas positions that At() turns into
 * screen points. In the notification tests a listener appends to a local vector, so one comparison
 * at the end shows which changes were reported, in what order, and that the silent or repeated
 * ones were not. The steps inside a test build on each other, so moving or dropping one changes
 * what the later ones expect.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::tests {
namespace {

using ControlsTest = UiFixture;

TEST_F(ControlsTest, SliderNotifiesOnlyRealChanges) {
  auto* slider = Panel("Slider", nullptr, {0, 0}, {200, 20})->object().AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // Widening the range leaves the current value inside it, so nothing is reported: the first entry
  // in seen is the 4 set below.
  slider->SetMaxValue(10);
  slider->SetValue(4);
  slider->SetValue(4);
  slider->SetValue(25);  // clamped to 10
  slider->SetValue(30);  // still 10: no call
  // Stores 2 without a call, which leaves a value above the next maximum. Lowering the maximum to
  // 1 then has to pull 2 down to 1, and that does notify.
  slider->SetValueWithoutNotify(2);
  slider->SetMaxValue(1);  // pulls the value in: a change
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 1}));
  EXPECT_FLOAT_EQ(slider->value(), 1);

  // The range has to be widened again first: with the maximum still at 1, the 2.6 below would end
  // at 1 and rounding could not be seen.
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(2.6f);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  // NaN compares false with both limits, so a clamp made of plain comparisons would let it
  // through. The slider must end at 0 instead.
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(ControlsTest, SliderFollowsThePointerAndMovesItsParts) {
  Image* image = Panel("Slider", nullptr, {0, 0}, {200, 20});
  auto* slider = image->object().AddComponent<Slider>();
  RectTransform* fill = Rect("Fill", &image->object(), {0, 0}, {0, 0});
  // The fill starts stretched over the whole slider. The slider then sizes it by moving an anchor
  // rather than by setting a width: at 0.5 the right anchor sits at 0.5 while the vertical anchors
  // stay at 0 and 1.
  fill->SetAnchors({0, 0}, {1, 1});
  RectTransform* handle = Rect("Handle", &image->object(), {0, 0}, {10, 20});
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->SetValue(0.5f);
  EXPECT_EQ(fill->anchorMax(), Vec2(0.5f, 1));
  // The slider is 200 wide and centred on the 800 pixel screen, so it spans 300 to 500 and its
  // middle is at 400.
  EXPECT_NEAR(handle->worldRect().center().x, 400, 1e-3f);

  events.PointerDown(0, At({-50, 0}));  // a quarter of the way
  EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
  // Two pixels of a 200 pixel track are 0.01, hence 0.25 to 0.26. An ordinary drag would ignore so
  // short a move.
  events.PointerMove(0, At({-48, 0}));  // sliders take every movement, no threshold
  EXPECT_NEAR(slider->value(), 0.26f, 1e-5f);
  // Far past the right end at 100: the held slider keeps following the pointer and stops at its
  // maximum.
  events.PointerMove(0, At({500, 0}));
  EXPECT_FLOAT_EQ(slider->value(), 1);
  events.PointerUp(0, At({500, 0}));

  // The value is now measured from the right end. The same press lies 150 of 200 pixels from
  // there, giving 0.75, and the fill grows leftwards, so its left anchor moves to 1 - 0.75 = 0.25.
  slider->direction = SliderDirection::RightToLeft;
  events.PointerDown(0, At({-50, 0}));
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
  EXPECT_EQ(fill->anchorMin(), Vec2(0.25f, 0));
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndNotifiesOnChange) {
  Image* image = Panel("Toggle", nullptr, {0, 0}, {40, 40});
  auto* toggle = image->object().AddComponent<Toggle>();
  Image* check = Panel("Check", &image->object(), {0, 0}, {20, 20});
  toggle->graphic = check;
  std::vector<bool> seen;
  toggle->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
  // A new toggle is off, so this is no change and adds nothing to seen.
  toggle->SetIsOn(false);
  // The silent setter skips the listeners but still updates the check graphic. It also leaves the
  // toggle on, so the click below turns it off and reports false first.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(check->enabled());
  events.PointerDown(0, At({0, 0}));
  events.PointerUp(0, At({0, 0}));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(ControlsTest, DropdownShowsItsChoiceAndNotifiesOnChange) {
  Image* image = Panel("Quality", nullptr, {0, 0}, {160, 30});
  auto* dropdown = image->object().AddComponent<Dropdown>();
  auto* caption = Rect("Label", &image->object(), {0, 0}, {150, 30})->object().AddComponent<Text>();
  dropdown->captionText = caption;
  std::vector<int> seen;
  dropdown->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

  // Adding options to an empty dropdown shows the option at value 0 in the caption without
  // notifying, since the value itself did not change.
  dropdown->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
  EXPECT_EQ(caption->text, "Low");
  // Of these four calls just the first is reported: the second repeats 2, the third is clamped
  // back to 2, and the last is silent.
  dropdown->SetValue(2);
  dropdown->SetValue(2);
  dropdown->SetValue(7);  // past the end: stays on the last
  dropdown->SetValueWithoutNotify(1);
  EXPECT_EQ(caption->text, "Medium");
  dropdown->SetOptions({{"Bajo", {}}, {"Alto", {}}});
  EXPECT_EQ(caption->text, "Alto");  // value 1 stays, its new text shows
  EXPECT_EQ(seen, (std::vector<int>{2}));

  events.PointerDown(0, At({0, 0}));
  events.PointerUp(0, At({0, 0}));
  EXPECT_TRUE(dropdown->isExpanded());
  dropdown->Select(0);
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
  // The capture has to exist before the bad call to see its message. SetValue clamps an index past
  // the end, while Select refuses it and logs the object's name, the index and the option count.
  engine::log::Capture capture;
  dropdown->Select(5);
  EXPECT_TRUE(capture.Contains("dropdown 'Quality': no option 5 (it has 2)"));
  dropdown->ClearOptions();
  EXPECT_EQ(caption->text, "");
  EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(ControlsTest, InputFieldValidatesNotifiesAndEndsEdits) {
  Image* image = Panel("Chat", nullptr, {0, 0}, {300, 30});
  auto* field = image->object().AddComponent<InputField>();
  auto* shown = Rect("Text", &image->object(), {0, 0}, {300, 30})->object().AddComponent<Text>();
  auto* hint = Rect("Hint", &image->object(), {0, 0}, {300, 30})->object().AddComponent<Text>();
  field->textComponent = shown;
  field->placeholder = hint;
  // The limit counts characters, not bytes. In UTF-8 the ñ takes two bytes, so the kept "ñand" is
  // five bytes long; a four byte limit would have stopped at "ñan".
  field->characterLimit = 4;
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
  field->onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });

  field->SetText("<b>");
  EXPECT_EQ(shown->visibleText(), "<b>");  // typed markup shows as typed
  EXPECT_FALSE(hint->enabled());
  field->SetText("<b>");
  field->SetText("ñandú!");  // four characters, never cut inside one
  EXPECT_EQ(field->text(), "ñand");
  // Clearing silently still brings the placeholder back, but adds no entry to changes.
  field->SetTextWithoutNotify("");
  EXPECT_TRUE(hint->enabled());
  EXPECT_EQ(changes, (std::vector<std::string>{"<b>", "ñand"}));

  field->TypeText("x");  // no focus: nothing typed
  EXPECT_EQ(field->text(), "");
  events.PointerDown(0, At({0, 0}));
  events.PointerUp(0, At({0, 0}));
  EXPECT_TRUE(field->isFocused());
  field->TypeText("hé");
  // Removes the whole é, although it is two bytes in UTF-8. Taking off a single byte would leave a
  // broken character behind the h.
  field->Backspace();
  EXPECT_EQ(field->text(), "h");
  // The point is 200 above the centre and the field is just 30 high, so the press misses it.
  // Losing focus ends the edit once, with the text as it stands; the SetText calls made earlier
  // without focus ended nothing.
  events.PointerDown(0, At({0, 200}));  // a tap elsewhere takes the focus away
  events.PointerUp(0, At({0, 200}));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"h"}));
}

TEST_F(ControlsTest, NumberFieldsDropOtherCharacters) {
  auto* field = Panel("Age", nullptr, {0, 0}, {100, 30})->object().AddComponent<InputField>();
  const struct {
    InputContentType type;
    const char* typed;
    const char* kept;
  } cases[] = {
      {InputContentType::IntegerNumber, "-12a-3", "-123"},
      {InputContentType::DecimalNumber, "1.2.3x", "1.23"},
      {InputContentType::Alphanumeric, "a b_c9é", "abc9"},
      {InputContentType::Standard, "a b", "a b"},
  };
  for (const auto& c : cases) {
    // The type is set before the text because the filter runs as text is set. A minus survives
    // just at the front ("-12a-3" gives "-123"), a decimal keeps its first point, and the
    // alphanumeric type also drops the accented é.
    field->contentType = c.type;
    field->SetText(c.typed);
    EXPECT_EQ(field->text(), c.kept) << c.typed;
  }
}

TEST_F(ControlsTest, ImageFillIsClamped) {
  Image* image = Panel("Bar", nullptr, {0, 0}, {100, 10});
  // The first pair is spelled out to give the list its element type; the bare braces after it are
  // converted to that type.
  for (auto [set, want] : {std::pair{0.3f, 0.3f}, {1.5f, 1.0f}, {-2.0f, 0.0f}}) {
    image->SetFillAmount(set);
    EXPECT_FLOAT_EQ(image->fillAmount(), want);
  }
}

}  // namespace
}  // namespace engine::tests
