#pragma once
// A bot that goes through the menu scenes as a player's finger would: in each scene that holds a
// MenuRoute it plays the route's steps in order through the client's scripted input (taps on
// the controls' screen rectangles, typing into the focused field), each step once its control
// is shown. What it does goes to the log and to the client's journal ("menu" records).
#include <string>

#include "app/MenuRoute.h"
#include "engine/core/Context.h"
#include "engine/core/Ref.h"

namespace engine {
class Dropdown;
class ScriptedInput;
}  // namespace engine

namespace cumbre::app {

// How an online client enters its room.
enum class MenuEntry { Random, Host, Guest };

// What the run asks of the menus.
struct MenuPlan {
  // Off: a person presses the menus (a window without --bot), the bot leaves them alone.
  bool press = true;
  bool online = false;
  std::string name;  // typed where a step's text is "$name"
  int region = 0;    // chosen where a step's option is -1
  MenuEntry entry = MenuEntry::Random;
  std::string room{};  // typed where a step's text is "$room"
  int seats = 0;       // the clients the room must seat (a step's option -2)
};

class MenuBot {
 public:
  static constexpr int kTapFinger = 2;
  // A step whose control does not show in this many seconds of game time is given up.
  static constexpr float kGiveUpSeconds = 60;

  MenuBot(engine::Context& context, engine::ScriptedInput& input, MenuPlan plan);

  // Feeds the input of the coming frame.
  void BeforeFrame();

  // Steps played in the current scene's route.
  size_t played() const { return index_; }

 private:
  enum class Stage { Waiting, Pressed };

  void FollowScene();
  const MenuStep* Current();
  bool Plays(MenuWhen when) const;
  std::string Typed(const std::string& text) const;
  int Option(const engine::Dropdown& list, int option) const;
  bool Ready(const MenuStep& step) const;
  void Start(const MenuStep& step);
  bool Finish(const MenuStep& step);
  void Tap(engine::Object* control);
  void Next();
  void Note(const MenuStep& step, const char* what);

  engine::Context& context_;
  engine::ScriptedInput& input_;
  MenuPlan plan_;
  std::string scene_;
  engine::Ref<MenuRoute> route_;
  size_t index_ = 0;
  Stage stage_ = Stage::Waiting;
  float stepStart_ = 0;
  uint64_t freeFrame_ = 0;
};

}  // namespace cumbre::app
