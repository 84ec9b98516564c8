// The window flags of the `cumbre` program, and a window that cannot open: refused or ended
// with status 2 and a message naming what is wrong, before anything is drawn. No display needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/BotDriver.h"
#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace cumbre::app {
namespace {

// Checks what a windowed run accepts and how it ends when no window can open. CheckOptions answers
// with a message, empty when the options are fine; MakeBot gives a bot or null; Run returns the
// exit status. The options built here are a valid windowed run, which the flag cases then spoil
// one at a time.
RunOptions WindowRun() {
  RunOptions options;
  options.scene =
      (std::filesystem::path(CUMBRE_SOURCE_DIR) / "tests/fixtures/window/frame.json").string();
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.window = true;
  return options;
}

// Every case starts from fresh valid options, so its message can come only from its own change.
// The last check shows that the unchanged options pass.
TEST(WindowRunTest, FlagsOutOfBoundsAreRefusedNamingTheFlag) {
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*change)(RunOptions&);
    const char* message;
  } cases[] = {
      {"narrow", [](RunOptions& o) { o.width = 10; }, "--width 10"},
      {"tall", [](RunOptions& o) { o.height = 100000; }, "--height 100000"},
      {"moment without a file", [](RunOptions& o) { o.at = 2; }, "go together"},
      {"file without a moment", [](RunOptions& o) { o.screenshot = "x.png"; }, "go together"},
      {"many clients", [](RunOptions& o) { o.clients = 2; }, "--window plays one client"},
      {"screenshot headless",
       [](RunOptions& o) {
         // The file and the moment are both given, which satisfies the rule that they go together
         // and leaves the absent window as the one thing to refuse.
         o.window = false;
         o.screenshot = "x.png";
         o.at = 1;
       },
       "(--window)"},
  };
  for (const auto& c : cases) {
    RunOptions options = WindowRun();
    c.change(options);
    const std::string error = CheckOptions(options);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(CheckOptions(WindowRun()), "");
}

TEST(WindowRunTest, InAWindowARouteThatDrivesItselfWaitsForTheBotFlag) {
  RegisterTypes();
  engine::Context ctx("route", 1);
  engine::ContextScope scope(ctx);
  engine::ScriptedInput* input = PrepareClient(ctx, CUMBRE_SOURCE_DIR);
  ASSERT_TRUE(input);
  engine::LoadScene(ctx, nlohmann::json::parse(R"({"objects": [{"id": "r", "components": [
      {"type": "BotRoute", "fields": {"drive": true}}]}]})"),
                    "route.json");
  const struct {
    // Without a window the route's own "drive" is enough to get a bot; with one, the bot flag is
    // needed as well.
    bool window, bot, drives;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    RunOptions options;
    options.window = c.window;
    options.bot = c.bot;
    EXPECT_EQ(MakeBot(ctx, *input, options) != nullptr, c.drives)
        << "window " << c.window << ", --bot " << c.bot;
  }
}

// Restores an environment variable when it goes.
class EnvironmentScope {
 public:
  explicit EnvironmentScope(const char* name) : name_(name) {
    // The value is copied because later changes to the environment may invalidate getenv's
    // pointer. An unset variable leaves saved_ empty, so the destructor unsets it again instead of
    // setting an empty string.
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvironmentScope() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope, as a string literal does.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(WindowRunTest, WithoutADisplayTheRunSaysSoAndExitsWithStatusTwo) {
  // The scopes save the values before the lines below unset them, and put them back however the
  // test ends.
  EnvironmentScope display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  // Must exist before Run, whose messages are searched afterwards.
  engine::log::Capture log;
  EXPECT_EQ(cumbre::app::Run(WindowRun()), 2);
  EXPECT_TRUE(log.Contains("no display: DISPLAY is not set")) << "the run should name DISPLAY";
  EXPECT_TRUE(log.Contains("the window does not open"));
}

}  // namespace
}  // namespace cumbre::app
