#pragma once
// The bots of one client across its scenes: the menu bot in every scene (it acts where a scene
// holds a menu route), and the character's bot, made anew in each scene that holds a bot route
// the run plays.
#include <memory>
#include <string>

#include "app/BotDriver.h"
#include "app/MenuBot.h"

namespace engine {
class Context;
class ScriptedInput;
}  // namespace engine

namespace cumbre::app {

struct RunOptions;

class ClientBots {
 public:
  // `options` outlives the bots.
  ClientBots(engine::Context& context, engine::ScriptedInput& input, const RunOptions& options,
             MenuPlan plan);

  void BeforeFrame();
  void AfterFrame();
  // Makes the character's bot for a scene that has just loaded (BeforeFrame does it too).
  void FollowScene();
  // While held, the menu bot presses nothing (a guest waits for the room it joins by name).
  void HoldMenus(bool held) { menusHeld_ = held; }

  // The character's bot of the current scene, or null.
  BotDriver* driver() const { return driver_.get(); }

 private:
  engine::Context& context_;
  engine::ScriptedInput& input_;
  const RunOptions& options_;
  bool pressMenus_;
  bool menusHeld_ = false;
  MenuBot menu_;
  std::unique_ptr<BotDriver> driver_;
  std::string scene_;
  bool started_ = false;
};

}  // namespace cumbre::app
