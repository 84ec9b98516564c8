/*
 * Plays a scene's menu route through scripted touches, one step at a time. BeforeFrame must run
 * ahead of each frame: it notices a scene change, waits for the finger to be free, then starts the
 * current step or finishes one already pressed. A tap step is over at once, while typing and
 * choosing take two visits, since the control reacts to the tap only when frames run. Next and
 * FollowScene set the index, the stage and the step's start time together, and these must stay in
 * agreement.
 */
#include "app/MenuBot.h"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace cumbre::app {

namespace {

// A tap is down one frame and up the next; the finger is free again the frame after.
constexpr uint64_t kTapFrames = 2;

constexpr const char* ActionName(MenuAction action) {
  switch (action) {
    case MenuAction::Tap:
      return "taps";
    case MenuAction::Type:
      return "types into";
    case MenuAction::Choose:
      return "chooses in";
    case MenuAction::TapScreen:
      return "taps the screen for";
  }
  return "";
}

}  // namespace

MenuBot::MenuBot(engine::Context& context, engine::ScriptedInput& input, MenuPlan plan)
    : context_(context), input_(input), plan_(std::move(plan)) {}

void MenuBot::BeforeFrame() {
  FollowScene();
  // A tap made at frame 10 sets freeFrame_ to 12, so frame 11 starts nothing while the finger
  // comes up.
  if (context_.clock().frameCount() < freeFrame_) return;
  const MenuStep* step = Current();
  if (!step) return;
  // This step's control has been tapped already; only its focus or open list is awaited, so the
  // tap is not repeated.
  if (stage_ == Stage::Pressed) {
    if (Finish(*step)) Next();
    return;
  }
  if (Ready(*step)) return Start(*step);
  // Counted in game time from the moment the step became current: one that began waiting at 12 s
  // is dropped at 72 s.
  if (context_.clock().time() - stepStart_ < kGiveUpSeconds) return;
  engine::log::Warn("menu: '{}' never showed in '{}'; the bot skips that step",
                    step->target ? step->target->name() : "", scene_);
  Next();
}

// A new scene starts its own route from the first step.
void MenuBot::FollowScene() {
  const std::string& active = engine::SceneManager::Of(context_).activeScene().name;
  if (active == scene_) return;
  scene_ = active;
  route_ = engine::Ref<MenuRoute>(context_.world().FindComponent<MenuRoute>());
  index_ = 0;
  // Drops a press left over from the old scene's route.
  stage_ = Stage::Waiting;
  stepStart_ = context_.clock().time();
}

// The next step this run plays, skipping those meant for the other kind of run.
const MenuStep* MenuBot::Current() {
  if (!route_) return nullptr;
  while (index_ < route_->steps.size()) {
    const MenuStep& step = route_->steps[index_];
    if (Plays(step.when)) return &step;
    // The index stays past a step meant for another kind of run, so it is not tested again next
    // frame.
    ++index_;
  }
  return nullptr;
}

bool MenuBot::Plays(MenuWhen when) const {
  switch (when) {
    case MenuWhen::Always:
      return true;
    case MenuWhen::Alone:
      return !plan_.online;
    case MenuWhen::Online:
      return plan_.online;
    case MenuWhen::Random:
      return plan_.online && plan_.entry == MenuEntry::Random;
    case MenuWhen::Host:
      return plan_.online && plan_.entry == MenuEntry::Host;
    case MenuWhen::Guest:
      return plan_.online && plan_.entry == MenuEntry::Guest;
  }
  return false;
}

std::string MenuBot::Typed(const std::string& text) const {
  if (text == kNameToken) return plan_.name;
  if (text == kRoomToken) return plan_.room;
  return text;
}

// The option that seats the run is the first whose number is at least its clients (the largest
// when none is).
int MenuBot::Option(const engine::Dropdown& list, int option) const {
  if (option == kRegionOption) return plan_.region;
  if (option != kSeatsOption) return option;
  const auto& options = list.options();
  int largest = 0;
  // Below zero, so a text without a leading number, which atoi reads as 0, can still be picked.
  // For 3 seats, options "2", "4", "8" give index 1; for 10 seats none is enough, and "8" gives
  // index 2.
  int largestSeats = -1;
  for (size_t i = 0; i < options.size(); ++i) {
    const int seats = std::atoi(options[i].text.c_str());
    if (seats >= plan_.seats) return static_cast<int>(i);
    if (seats > largestSeats) {
      largest = static_cast<int>(i);
      largestSeats = seats;
    }
  }
  return largest;
}

bool MenuBot::Ready(const MenuStep& step) const {
  // Without a control only a screen tap can go ahead; other actions stay unready until BeforeFrame
  // gives them up.
  if (!step.target) return step.action == MenuAction::TapScreen;
  return step.target->activeInHierarchy();
}

void MenuBot::Start(const MenuStep& step) {
  Note(step, ActionName(step.action));
  if (step.action == MenuAction::TapScreen) {
    const engine::Screen& screen = engine::Screen::Of(context_);
    input_.TouchBegin(kTapFinger, {screen.width() * 0.5f, screen.height() * 0.5f});
    input_.TouchEnd(kTapFinger);
    freeFrame_ = context_.clock().frameCount() + kTapFrames;
    return Next();
  }
  Tap(step.target.get());
  // Type and Choose keep the index on this step, so the next visit with a free finger goes to
  // Finish.
  stage_ = step.action == MenuAction::Tap ? Stage::Waiting : Stage::Pressed;
  if (step.action == MenuAction::Tap) Next();
}

// After the tap that focused a field or opened a list: type, or choose. False while the control
// has not reacted yet.
bool MenuBot::Finish(const MenuStep& step) {
  if (!step.target) return true;
  if (step.action == MenuAction::Type) {
    auto* field = step.target->GetComponent<engine::InputField>();
    // A control without an input field ends the step, as there is no focus to wait for.
    if (!field) return true;
    if (!field->isFocused()) return false;
    field->TypeText(Typed(step.text));
    return true;
  }
  auto* list = step.target->GetComponent<engine::Dropdown>();
  if (!list) return true;
  if (!list->isExpanded()) return false;
  list->Select(Option(*list, step.option));
  return true;
}

void MenuBot::Tap(engine::Object* control) {
  const auto* rect = control->GetComponent<engine::RectTransform>();
  if (!rect) {
    engine::log::Warn("menu: '{}' has no screen rectangle to tap", control->name());
    return;
  }
  input_.TouchBegin(kTapFinger, rect->worldRect().center());
  input_.TouchEnd(kTapFinger);
  freeFrame_ = context_.clock().frameCount() + kTapFrames;
}

void MenuBot::Next() {
  ++index_;
  stage_ = Stage::Waiting;
  stepStart_ = context_.clock().time();
}

void MenuBot::Note(const MenuStep& step, const char* what) {
  const std::string target = step.target ? step.target->name() : "";
  engine::log::Info("menu: {} '{}' in '{}'", what, target, scene_);
  context_.journal().Record("menu", {{"scene", scene_}, {"what", what}, {"target", target}});
}

}  // namespace cumbre::app
