#include "app/ClientBots.h"

#include <utility>

#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/SceneManager.h"

namespace cumbre::app {

ClientBots::ClientBots(engine::Context& context, engine::ScriptedInput& input,
                       const RunOptions& options, MenuPlan plan)
    : context_(context),
      input_(input),
      options_(options),
      pressMenus_(plan.press),
      menu_(context, input, std::move(plan)) {}

void ClientBots::BeforeFrame() {
  FollowScene();
  if (pressMenus_ && !menusHeld_) menu_.BeforeFrame();
  if (driver_) driver_->BeforeFrame();
}

void ClientBots::AfterFrame() {
  if (driver_) driver_->AfterFrame();
}

// A scene loaded from a file (no build list) has no name in the scene manager, so the first
// frame also counts as a new scene.
void ClientBots::FollowScene() {
  const std::string& active = engine::SceneManager::Of(context_).activeScene().name;
  if (started_ && active == scene_) return;
  started_ = true;
  scene_ = active;
  driver_ = MakeBot(context_, input_, options_);
}

}  // namespace cumbre::app
