// The touch-control layout from the menu to the course, as a player goes: in the menu scene a
// finger opens the layout editor, chooses the stick and the jump button, resizes, fades and drags
// them and saves; the course, loaded in a new client on the same preferences file, shows its own
// stick and buttons that way, and the moved jump button jumps where it now is.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frame/ManageGame.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"
#include "tests/support/TempFolder.h"

namespace cumbre::app {
namespace {

using engine::Vec2;

constexpr float kLayoutFrame = 1.0f / 60;

// One client on a file-backed preferences store, fed by scripted touches.
class LayoutClient {
 public:
  LayoutClient(const std::filesystem::path& prefs, const std::string& scene)
      : ctx_("player"), scope_(ctx_) {
    RegisterTypes();
    input_ = PrepareClient(ctx_, CUMBRE_SOURCE_DIR);
    ctx_.SetPrefs(std::make_unique<engine::FilePrefs>(prefs));
    EXPECT_NE(input_, nullptr);
    EXPECT_TRUE(LoadSceneFile(ctx_, std::string(CUMBRE_SOURCE_DIR) + "/" + scene));
    Frames(3);
  }

  // A point of the 800 x 600 canvas, from its centre, as a screen point.
  static Vec2 Screen(Vec2 canvas) { return canvas + Vec2{kScreenWidth / 2, kScreenHeight / 2}; }
  void Tap(Vec2 canvas) {
    input_->TouchBegin(3, Screen(canvas));
    Frames(1);
    input_->TouchEnd(3);
    Frames(1);
  }
  void Drag(Vec2 from, Vec2 to) {
    input_->TouchBegin(4, Screen(from));
    Frames(1);
    for (int i = 1; i <= 5; ++i) {
      input_->TouchMove(4, Screen(from + (to - from) * (static_cast<float>(i) / 5)));
      Frames(1);
    }
    input_->TouchEnd(4);
    Frames(1);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) ctx_.Step(kLayoutFrame);
  }
  engine::RectTransform& Rect(const std::string& name) {
    engine::Object* o = ctx_.world().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<engine::RectTransform>();
  }
  Vec2 At(const std::string& name) {
    const engine::Vec3 p = Rect(name).transform().position();
    return {p.x, p.y};
  }
  engine::Context& ctx() { return ctx_; }

 private:
  engine::Context ctx_;
  engine::ContextScope scope_;
  engine::ScriptedInput* input_ = nullptr;
};

// Editor controls, in canvas units from the centre (scenes/menu.json).
constexpr Vec2 kControlsButton{0, -200};
constexpr Vec2 kJoystickEntry{-330, 220};
constexpr Vec2 kJumpEntry{-330, 170};
// The sliders are 240 wide at x 0: a tap 60 right of the centre is three quarters along.
constexpr Vec2 kFadeHalf{0, 210};
constexpr Vec2 kSizeThreeQuarters{60, 170};
constexpr Vec2 kSave{330, 220};

TEST(TouchLayoutTest, ALayoutEditedInTheMenuIsTheCoursesTouchLayout) {
  testsupport::TempFolder folder("touch-layout");
  const std::filesystem::path prefs = folder.path() / "prefs.json";
  // Three quarters along -0.5..1: a size offset of 0.625.
  constexpr float kGrown = 1.625f;
  {
    LayoutClient menu(prefs, "scenes/menu.json");
    menu.Tap(kControlsButton);
    menu.Tap(kJoystickEntry);
    EXPECT_EQ(menu.ctx().world().Find("Title")->GetComponent<engine::Text>()->text, "Joystick");
    menu.Tap(kSizeThreeQuarters);
    EXPECT_NEAR(menu.Rect("Base").width(), 190 * kGrown, 1e-3f);
    menu.Tap(kJumpEntry);
    menu.Tap(kFadeHalf);
    menu.Tap(kSizeThreeQuarters);
    menu.Drag({0, -100}, {-50, 250});
    menu.Tap(kSave);
  }
  LayoutClient course(prefs, "scenes/course.json");
  // The jump button was at (320, -220) of the canvas, 100 wide: grown, it was pushed back onto the
  // screen (its edges on the right and bottom ones), then dragged up above the run button.
  const Vec2 jumpAt = Vec2{800 - 50 * kGrown, 50 * kGrown} + Vec2{-50, 350};
  EXPECT_NEAR(glm::distance(course.At("Jump"), jumpAt), 0, 1e-3f);
  EXPECT_NEAR(course.Rect("Jump").width(), 100 * kGrown, 1e-3f);
  engine::Object* jump = course.ctx().world().Find("Jump");
  EXPECT_FLOAT_EQ(jump->GetComponent<engine::Image>()->color.a, 0.25f);
  EXPECT_FLOAT_EQ(jump->GetComponentInChildren<engine::Text>()->color.a, 0.25f);
  // The stick built itself from its resized base.
  myJoystick* stick = ManageGame::mg.get()->joystick.get();
  ASSERT_NE(stick, nullptr);
  EXPECT_NEAR(stick->rect[0]->width(), 190 * kGrown, 1e-3f);
  EXPECT_NEAR(stick->radio, 190 * kGrown / myJoystick::kRadiusDivisor, 1e-3f);
  // A control not edited keeps its designed place (the run button's (320, -100)).
  EXPECT_NEAR(glm::distance(course.At("Run"), LayoutClient::Screen({320, -100})), 0, 1e-3f);

  auto* buttons = course.ctx().world().FindComponent<inputMobile>();
  ASSERT_NE(buttons, nullptr);
  course.Frames(60);  // on the ground
  course.Tap(jumpAt - LayoutClient::Screen({0, 0}));
  EXPECT_TRUE(buttons->jump);
}

}  // namespace
}  // namespace cumbre::app
