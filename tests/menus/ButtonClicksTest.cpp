// The click sound of a user-interface element, pressed by a finger through the event system.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "menus/ButtonClicks.h"
#include "tests/menus/MenusFixture.h"

namespace cumbre::test {
namespace {

// Puts an image named "Play", 200 x 100, in the middle of an 800 x 600 canvas and gives it a
// ButtonClicks wired to a separate audio source. The tests tap through scripted touches, then look
// at the source or the log.
class Clicks : public MenusFixture {
 protected:
  Clicks() {
    script.SetScreenSize(800, 600);
    engine::Screen::Of(ctx).SetSize(800, 600);
    engine::EventSystem::Of(ctx);
    engine::Object* canvas = ctx.world().CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::Image* button = Ui<engine::Image>("Play", canvas);
    button->object().GetComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
    source = ctx.world().CreateObject("Sounds")->AddComponent<engine::AudioSource>();
    clicks = button->object().AddComponent<ButtonClicks>();
    clicks->clickSource = source;
    // At 0.2 seconds the clip is still playing right after a tap and is over after the 0.3 seconds
    // the first test waits.
    clicks->clickSound = engine::AssetRef<engine::AudioClip>(
        "click", std::make_shared<engine::AudioClip>(engine::AudioClip{"click", 0.2f}));
  }
  // A step follows both the touch and its release, so the two fall in separate frames and the
  // click is complete on return.
  void TapAt(engine::Vec2 point) {
    script.TouchBegin(0, point);
    ctx.Step(kDt);
    script.TouchEnd(0);
    ctx.Step(kDt);
  }

  engine::AudioSource* source = nullptr;
  ButtonClicks* clicks = nullptr;
};

TEST_F(Clicks, AClickOnTheElementPlaysTheSoundOnce) {
  TapAt({700, 550});  // beside the button
  EXPECT_FALSE(source->isPlaying());
  TapAt({400, 300});
  EXPECT_TRUE(source->isPlaying());
  ctx.Advance(0.3f, kDt);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Clicks, WithoutASoundTheClickIsSilentAndLogged) {
  // The source stays set, so a missing sound alone is enough for silence and the log message.
  clicks->clickSound = {};
  engine::log::Capture log;
  TapAt({400, 300});
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("'Play': no click source or sound"));
}

}  // namespace
}  // namespace cumbre::test
