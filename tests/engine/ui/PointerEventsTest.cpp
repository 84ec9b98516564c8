/*
 * Checks how raw pointer input becomes events on objects: enter, press, drag, release and click,
 * in their exact order. Recorder components write what they receive into the fixture's shared log,
 * and Take() hands out the entries since the last look. Most tests call the event system directly;
 * a few feed touches or a mouse through the input, where the events come out when the context
 * steps. The rest cover buttons, which build their own press, release and click on top, and
 * scene-wired calls that carry the event data as a Value.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvents.h"

namespace engine::tests {
namespace {

using Log = std::vector<std::string>;

// Writes every pointer event it receives as "object event pointer".
class Recorder : public Component, public AllPointerHandlers {
 public:
  // The log is borrowed, not owned. The recorders of a test share one, so entries from different
  // objects stand in the order they arrived.
  explicit Recorder(Log* log) : log_(log) {}
  void OnPointerEnter(PointerEventData& d) override { Write("enter", d); }
  void OnPointerExit(PointerEventData& d) override { Write("exit", d); }
  void OnPointerDown(PointerEventData& d) override { Write("down", d); }
  void OnPointerUp(PointerEventData& d) override { Write("up", d); }
  void OnPointerClick(PointerEventData& d) override { Write("click", d); }
  void OnBeginDrag(PointerEventData& d) override { Write("begin", d); }
  void OnDrag(PointerEventData& d) override { Write("drag", d); }
  void OnEndDrag(PointerEventData& d) override { Write("end", d); }

 private:
  void Write(const char* what, const PointerEventData& d) {
    log_->push_back(object().name() + " " + what + " " + std::to_string(d.pointerId));
  }
  Log* log_;
};

class PointerTest : public UiFixture {
 protected:
  // A panel that also records. As its recorder handles each of the pointer events, none of them
  // goes on to a parent.
  Image* Recorded(const std::string& name, Object* parent, Vec2 position, Vec2 size) {
    Image* image = Panel(name, parent, position, size);
    image->object().AddComponent<Recorder>(&log);
    return image;
  }
  // Returns the entries and leaves the log empty, so each check sees just what happened since the
  // one before.
  Log Take() { return std::exchange(log, {}); }

  Log log;
};

TEST_F(PointerTest, PressAndReleaseInPlaceClick) {
  Recorded("A", nullptr, {0, 0}, {100, 100});
  events.PointerDown(0, At({0, 0}));
  EXPECT_EQ(Take(), (Log{"A enter 0", "A down 0"}));
  // Five pixels is under the drag threshold and still on A, so this is a click. The exit comes
  // last because a lifted finger hovers over nothing.
  events.PointerUp(0, At({5, 0}));
  EXPECT_EQ(Take(), (Log{"A up 0", "A click 0", "A exit 0"}));
}

TEST_F(PointerTest, ADragThatLeavesTheButtonReleasesItWithoutAClick) {
  Image* area = Recorded("Area", nullptr, {0, 0}, {600, 400});
  Image* image = Panel("Button", &area->object(), {0, 0}, {100, 100});
  // A button takes presses but not drags, so the press goes to the button while a drag from the
  // same spot goes to the area behind it. That split is what makes the button let go once the drag
  // begins.
  auto* button = image->object().AddComponent<Button>();
  button->onPress.AddListener([&] { log.push_back("Button press"); });
  button->onRelease.AddListener([&] { log.push_back("Button release"); });
  button->onClick.AddListener([&] { log.push_back("Button click"); });

  events.PointerDown(1, At({0, 0}));
  EXPECT_EQ(Take(), (Log{"Area enter 1", "Button press"}));
  events.PointerMove(1, At({200, 0}));  // the area takes the drag: the button lets go
  EXPECT_EQ(Take(), (Log{"Area begin 1", "Button release", "Area drag 1"}));
  // The release is 200 pixels from the last move, so it first counts as one more drag. The button
  // was already released and gets no second call.
  events.PointerUp(1, At({0, 0}));  // back over the button: still no click
  EXPECT_EQ(Take(), (Log{"Area drag 1", "Area end 1", "Area exit 1"}));
  EXPECT_FALSE(button->isPressed());
}

TEST_F(PointerTest, DraggingOffTheDragTargetKeepsDraggingIt) {
  Recorded("Knob", nullptr, {0, 0}, {100, 100});
  events.PointerDown(1, At({0, 0}));
  // The knob takes both the press and the drag, so starting the drag does not release it: its up
  // comes with the finger. The exit comes before the begin, because this single move both leaves
  // the knob and passes the threshold.
  events.PointerMove(1, At({200, 0}));
  EXPECT_EQ(Take(),
            (Log{"Knob enter 1", "Knob down 1", "Knob exit 1", "Knob begin 1", "Knob drag 1"}));
  events.PointerUp(1, At({200, 0}));
  EXPECT_EQ(Take(), (Log{"Knob up 1", "Knob end 1"}));
}

TEST_F(PointerTest, ReleasingOverAnotherObjectDoesNotClickEither) {
  Recorded("A", nullptr, {-100, 0}, {100, 100});
  Recorded("B", nullptr, {100, 0}, {100, 100});
  events.dragThreshold = 1000;  // no drag: only the release place matters
  events.PointerDown(0, At({-100, 0}));
  events.PointerMove(0, At({100, 0}));
  // A took the press, so A gets the up although the finger is over B. B sees just the hover, and
  // neither is clicked because press and release met different objects.
  events.PointerUp(0, At({100, 0}));
  EXPECT_EQ(Take(), (Log{"A enter 0", "A down 0", "A exit 0", "B enter 0", "A up 0", "B exit 0"}));
}

TEST_F(PointerTest, DragsBeginPastTheThresholdAndGoToTheDragTarget) {
  Recorded("Area", nullptr, {0, 0}, {400, 400});
  events.PointerDown(0, At({0, 0}));
  events.PointerMove(0, At({5, 0}));  // under the 10 pixel threshold
  EXPECT_EQ(Take(), (Log{"Area enter 0", "Area down 0"}));
  // Twelve pixels from the press passes the threshold, and this one move delivers both the begin
  // and the first drag.
  events.PointerMove(0, At({12, 0}));
  events.PointerMove(0, At({12, 0}));  // no movement: no drag event
  events.PointerMove(0, At({20, 0}));
  const PointerEventData* data = events.pointerData(0);
  ASSERT_NE(data, nullptr);
  // The delta runs from the previous position, 20 - 12 = 8, while pressPosition stays where the
  // finger went down.
  EXPECT_EQ(data->delta, Vec2(8, 0));
  EXPECT_EQ(data->pressPosition, At({0, 0}));
  EXPECT_TRUE(data->dragging);
  events.PointerUp(0, At({20, 0}));
  // Dragging over the pressed object itself still ends in a click.
  EXPECT_EQ(Take(), (Log{"Area begin 0", "Area drag 0", "Area drag 0", "Area up 0", "Area click 0",
                         "Area end 0", "Area exit 0"}));
}

TEST_F(PointerTest, TwoFingersAreIndependent) {
  Recorded("Left", nullptr, {-200, 0}, {100, 100});
  Recorded("Right", nullptr, {200, 0}, {100, 100});
  events.PointerDown(0, At({-200, 0}));
  events.PointerDown(1, At({200, 0}));
  // Each pointer id keeps its own pressed object, so lifting finger 0 leaves the press of finger 1
  // on the right panel alone.
  events.PointerUp(0, At({-200, 0}));
  events.PointerUp(1, At({200, 0}));
  EXPECT_EQ(Take(),
            (Log{"Left enter 0", "Left down 0", "Right enter 1", "Right down 1", "Left up 0",
                 "Left click 0", "Left exit 0", "Right up 1", "Right click 1", "Right exit 1"}));
}

TEST_F(PointerTest, EventsBubbleToTheNearestHandler) {
  Image* parent = Recorded("Parent", nullptr, {0, 0}, {200, 200});
  Panel("Icon", &parent->object(), {0, 0}, {50, 50});  // no handlers of its own
  // The icon is the front hit but handles nothing, so the events climb to its parent. Press and
  // release both resolve to the parent, which is why it also gets the click.
  events.PointerDown(0, At({0, 0}));
  events.PointerUp(0, At({0, 0}));
  EXPECT_EQ(Take(), (Log{"Parent enter 0", "Parent down 0", "Parent up 0", "Parent click 0",
                         "Parent exit 0"}));
}

TEST_F(PointerTest, TouchesFromTheInputBecomePointerEvents) {
  Recorded("A", nullptr, {0, 0}, {100, 100});
  script.TouchBegin(4, At({0, 0}));
  ctx.Step(kDt);
  // The move is 30 pixels: enough to begin a drag, yet still inside A, which reaches 50 from its
  // centre. The release therefore clicks as well as ending the drag. The finger's id passes
  // through unchanged as the pointer id.
  script.TouchMove(4, At({30, 0}));
  ctx.Step(kDt);
  script.TouchEnd(4);
  ctx.Step(kDt);
  EXPECT_EQ(Take(), (Log{"A enter 4", "A down 4", "A begin 4", "A drag 4", "A up 4", "A click 4",
                         "A end 4", "A exit 4"}));
  EXPECT_FALSE(events.IsPointerDown(4));
}

TEST_F(PointerTest, ACancelledTouchReleasesWithoutAClick) {
  Recorded("A", nullptr, {0, 0}, {100, 100});
  script.TouchBegin(0, At({0, 0}));
  ctx.Step(kDt);
  // A cancel still sends the up, so nothing stays pressed, but it leaves out the click.
  script.TouchCancel(0);
  ctx.Step(kDt);
  EXPECT_EQ(Take(), (Log{"A enter 0", "A down 0", "A up 0", "A exit 0"}));
}

TEST_F(PointerTest, TheMouseHoversAndPressesWithNegativeIds) {
  Recorded("A", nullptr, {0, 0}, {100, 100});
  script.SetMousePosition(At({0, 0}));
  ctx.Step(kDt);
  script.PressMouse(MouseButton::Left);
  ctx.Step(kDt);
  script.ReleaseMouse(MouseButton::Left);
  // The left release and the right press fall in the same step, and the left button's up and click
  // are reported before the right button's down. The left button is pointer -1 and the right one
  // -2; hovering is reported under -1 alone.
  script.PressMouse(MouseButton::Right);
  ctx.Step(kDt);
  script.ReleaseMouse(MouseButton::Right);
  ctx.Step(kDt);
  script.SetMousePosition(At({300, 0}));
  ctx.Step(kDt);
  EXPECT_EQ(Take(), (Log{"A enter -1", "A down -1", "A up -1", "A click -1", "A down -2", "A up -2",
                         "A click -2", "A exit -1"}));
}

TEST_F(PointerTest, ButtonsPressReleaseAndClick) {
  Image* image = Panel("Jump", nullptr, {0, 0}, {100, 100});
  auto* button = image->object().AddComponent<Button>();
  Log edges;
  button->onPress.AddListener([&] { edges.push_back("press"); });
  button->onRelease.AddListener([&] { edges.push_back("release"); });
  button->onClick.AddListener([&] { edges.push_back("click"); });

  events.PointerDown(0, At({0, 0}));
  EXPECT_EQ(button->currentState(), SelectionState::Pressed);
  events.PointerUp(0, At({0, 0}));
  EXPECT_EQ(edges, (Log{"press", "release", "click"}));

  edges.clear();
  events.PointerDown(0, At({0, 0}));
  // Nothing behind this button takes drags, so unlike over the recording area it stays held when
  // the finger leaves. It is released when the finger lifts, without a click.
  events.PointerMove(0, At({300, 0}));
  EXPECT_EQ(button->currentState(), SelectionState::Selected);  // held, but the finger is off it
  events.PointerUp(0, At({300, 0}));
  EXPECT_EQ(edges, (Log{"press", "release"}));

  edges.clear();
  // A group on the button's own object that refuses input blocks pointer presses and the direct
  // Click() call alike, and the button shows its disabled tint.
  image->object().AddComponent<CanvasGroup>()->interactable = false;
  events.PointerDown(0, At({0, 0}));
  events.PointerUp(0, At({0, 0}));
  button->Click();
  EXPECT_EQ(edges, Log{});
  EXPECT_EQ(button->currentState(), SelectionState::Disabled);
  EXPECT_EQ(button->tintColor(), button->colors.disabledColor);
}

TEST_F(PointerTest, AButtonHiddenWhileHeldIsReleased) {
  Image* image = Panel("Run", nullptr, {0, 0}, {100, 100});
  auto* button = image->object().AddComponent<Button>();
  int releases = 0;
  button->onRelease.AddListener([&] { ++releases; });
  events.PointerDown(0, At({0, 0}));
  // Hiding the button releases it at once, without waiting for the finger. The later up must not
  // release it a second time.
  image->object().SetActive(false);
  EXPECT_EQ(releases, 1);
  events.PointerUp(0, At({0, 0}));
  EXPECT_EQ(releases, 1);
}

TEST_F(PointerTest, ALostTouchIsReleasedSoNothingStaysHeld) {
  // A source that reports a finger once and then forgets it without an end.
  struct Forgetful : InputSource {
    int frames = 0;
    InputFrame Sample() override {
      InputFrame f;
      f.screenWidth = 800;
      f.screenHeight = 600;
      // With no mouse reported, the finger is the one pointer in this test.
      f.mouse.present = false;
      // The post-increment makes this true on the first sample only. Later frames carry no touch
      // and no end phase either.
      if (frames++ == 0) f.touches.push_back({7, TouchPhase::Began, At({0, 0}), {0, 0}});
      return f;
    }
  };
  Input::Of(ctx).SetSource(std::make_unique<Forgetful>());
  Image* image = Panel("Run", nullptr, {0, 0}, {100, 100});
  auto* button = image->object().AddComponent<Button>();
  ctx.Step(kDt);
  EXPECT_TRUE(button->isPressed());
  // Finger 7 is missing from this frame. The event system has to treat that as a release, or the
  // button would stay held for good.
  ctx.Step(kDt);
  EXPECT_FALSE(button->isPressed());
  EXPECT_FALSE(events.IsPointerDown(7));
}

// Where scene-wired pointer events land.
class Stick : public Component {
 public:
  // Stays empty if the value does not hold an event, so the test can tell a call with wrong data
  // from a proper one.
  void OnDown(Value v) { received = PointerEventData::FromValue(v); }
  std::optional<PointerEventData> received;
  static void Describe(TypeBuilder<Stick>& t) { t.Method("OnDown", &Stick::OnDown); }
};

TEST_F(PointerTest, ScenesWirePointerEventsWithTheirData) {
  // The wired call names its component and method as strings, so the type has to be registered
  // under the same "TestStick", with OnDown described, for the call to find them.
  Registry::Global().Register<Stick>("TestStick");
  Image* area = Panel("Area", nullptr, {0, 0}, {200, 200});
  auto* wired = area->object().AddComponent<PointerEvents>();
  Object* holder = ctx.world().CreateObject("Holder");
  auto* stick = holder->AddComponent<Stick>();
  wired->onPointerDown.persistentCalls.push_back({holder, "TestStick", "OnDown", true, {}});
  int codeListener = 0;
  // A listener added in code shares the event with the wired call and gets the typed data
  // directly, with no Value in between.
  wired->onPointerDown.AddListener([&](const PointerEventData& d) { codeListener = d.pointerId; });

  events.PointerDown(3, At({10, 20}));
  ASSERT_TRUE(stick->received.has_value());
  EXPECT_EQ(stick->received->pointerId, 3);
  EXPECT_EQ(stick->received->position, At({10, 20}));
  EXPECT_EQ(stick->received->pressPosition, At({10, 20}));
  EXPECT_EQ(codeListener, 3);
}

TEST(PointerEventValue, RoundTripsAndRefusesOtherValues) {
  PointerEventData d;
  d.pointerId = -2;
  d.button = PointerButton::Right;
  d.position = {1, 2};
  d.delta = {3, 4};
  d.pressPosition = {5, 6};
  // The event is turned into a Value on the way in and read back. A plain number and a list with a
  // single entry are refused below rather than read as a half-filled event.
  const auto back = PointerEventData::FromValue(d);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pointerId, -2);
  EXPECT_EQ(back->button, PointerButton::Right);
  EXPECT_EQ(back->delta, Vec2(3, 4));
  EXPECT_EQ(back->pressPosition, Vec2(5, 6));
  EXPECT_FALSE(PointerEventData::FromValue(Value(3)).has_value());
  EXPECT_FALSE(PointerEventData::FromValue(Value(ValueList{Value(1)})).has_value());
}

}  // namespace
}  // namespace engine::tests
