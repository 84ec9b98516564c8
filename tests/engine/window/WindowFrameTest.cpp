// Frames of a small fixture scene drawn in a window under the tests' own Xvfb, checked by pixel
// regions with tolerances wide enough for Mesa's software rasteriser.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/Runner.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkyBlend.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/window/Window.h"
#include "engine/window/WindowInput.h"
#include "tests/support/XvfbDisplay.h"

// The system's GL driver, X and D-Bus libraries keep allocations to the end of the process and
// are unloaded before the leak check runs, so their leaks cannot be suppressed by name: this
// program runs without the leak check (the sanitizers' address and behaviour checks stay on).
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace engine {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kTolerance = 0.08f;

std::string Fixture() {
  return (std::filesystem::path(CUMBRE_SOURCE_DIR) / "tests/fixtures/window/frame.json").string();
}

bool Near(Color a, Color b, float tolerance = kTolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Show(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

struct Region {
  int x0, y0, x1, y1;  // window pixels from the top left, ends excluded
};

// Pixels of `region` that `pass` accepts, and where their centre lies.
template <class Pass>
int Count(const Pixels& pixels, Region r, Pass pass, Vec2* centroid = nullptr) {
  int n = 0;
  Vec2 sum{0, 0};
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      if (!pass(pixels.At(x, y))) continue;
      ++n;
      sum += Vec2(static_cast<float>(x), static_cast<float>(y));
    }
  }
  if (centroid && n > 0) *centroid = sum / static_cast<float>(n);
  return n;
}

class WindowFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& display = testsupport::XvfbDisplay::Shared();
    if (!display.ready()) GTEST_SKIP() << display.error();
    cumbre::app::RegisterTypes();
    ASSERT_TRUE(cumbre::app::PrepareClient(ctx_, CUMBRE_SOURCE_DIR));
    std::string error;
    window_ = Window::Open({.width = kWidth, .height = kHeight, .hidden = true}, error);
    ASSERT_TRUE(window_) << error;
    auto source = std::make_unique<WindowInput>(ctx_, window_->width(), window_->height());
    input_ = source.get();
    Input::Of(ctx_).SetSource(std::move(source));
    Screen::Of(ctx_).SetSize(kWidth, kHeight);
    ASSERT_TRUE(cumbre::app::LoadSceneFile(ctx_, Fixture()));
  }

  Pixels Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      window_->PumpEvents(*input_);
      ctx_.Step(1 / 60.0f);
    }
    window_->Draw(ctx_);
    return window_->ReadPixels();
  }

  // Where the main camera shows a world point, in window pixels from the top left.
  Vec2 WindowPoint(Vec3 world) {
    const Vec3 screen = RenderSystem::Of(ctx_).mainCamera()->WorldToScreenPoint(world);
    return {screen.x, static_cast<float>(kHeight) - screen.y};
  }

  Color At(const Pixels& pixels, Vec2 point) {
    return pixels.At(static_cast<int>(point.x), static_cast<int>(point.y));
  }

  void SetSky(Color top, Color bottom, float blend = 0, Color top2 = {}, Color bottom2 = {}) {
    auto sky = SkyBlend::Create("sky");
    sky->SetColor("_TopColor", top);
    sky->SetColor("_BottomColor", bottom);
    sky->SetColor("_TopColor2", top2);
    sky->SetColor("_BottomColor2", bottom2);
    sky->SetFloat(kSkyBlendProperty, blend);
    RenderSettings::Of(ctx_).skybox = sky;
  }

  Context ctx_{"window", 1};
  ContextScope scope_{ctx_};
  std::unique_ptr<Window> window_;
  WindowInput* input_ = nullptr;
};

TEST_F(WindowFrameTest, TheSkyGradientRunsFromTheTopColourToTheBottomOne) {
  const Color blue{0.1f, 0.2f, 0.9f, 1}, orange{0.9f, 0.6f, 0.1f, 1};
  const Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
  const struct {
    const char* name;
    float blend;
    Color top, bottom;
  } cases[] = {
      {"first sky", 0, blue, orange},
      {"second sky", 1, black, white},
      {"halfway", 0.5f, {0.05f, 0.1f, 0.45f, 1}, {0.95f, 0.8f, 0.55f, 1}},
  };
  for (const auto& c : cases) {
    SetSky(blue, orange, c.blend, black, white);
    const Pixels frame = Frame();
    EXPECT_TRUE(Near(frame.At(kWidth / 2, 0), c.top)) << c.name << Show(frame.At(kWidth / 2, 0));
    EXPECT_TRUE(Near(frame.At(kWidth / 2, kHeight - 1), c.bottom))
        << c.name << Show(frame.At(kWidth / 2, kHeight - 1));
  }
}

TEST_F(WindowFrameTest, ARedBoxIsDrawnWhereTheCameraProjectsIt) {
  SetSky({0.3f, 0.5f, 0.9f, 1}, {0.8f, 0.9f, 1, 1});
  const Pixels frame = Frame();
  const Color box = At(frame, WindowPoint({0, 1, 0}));
  EXPECT_GT(box.r, 0.5f) << Show(box);
  EXPECT_LT(box.g, 0.2f) << Show(box);
  EXPECT_LT(box.b, 0.2f) << Show(box);
  // The box is 1 m across at 5 m: about 42 pixels of the 240 at this field of view.
  const Vec2 c = WindowPoint({0, 1, 0});
  const auto red = [](Color p) { return p.r > 0.5f && p.g < 0.2f && p.b < 0.2f; };
  const int reds = Count(frame, {0, 0, kWidth, kHeight}, red);
  EXPECT_NEAR(std::sqrt(static_cast<float>(reds)), 42, 6);
  EXPECT_EQ(Count(frame, {0, 0, kWidth, static_cast<int>(c.y) - 30}, red), 0);
}

TEST_F(WindowFrameTest, TheLensDistortionMagnifiesTheMiddleOfTheFrame) {
  SetSky({0.3f, 0.5f, 0.9f, 1}, {0.8f, 0.9f, 1, 1});
  const auto red = [](Color p) { return p.r > 0.5f && p.g < 0.2f && p.b < 0.2f; };
  const Region all{0, 0, kWidth, kHeight};
  const int plain = Count(Frame(), all, red);
  auto* post = RenderSystem::Of(ctx_).mainCamera()->object().AddComponent<PostProcessing>();
  post->lensDistortion = true;
  post->SetLensDistortionAmount(0.8f);
  const int distorted = Count(Frame(), all, red);
  EXPECT_GT(distorted, plain * 1.1) << plain << " red pixels without the distortion";
  post->lensDistortion = false;
  EXPECT_NEAR(Count(Frame(), all, red), plain, plain * 0.02);
}

TEST_F(WindowFrameTest, ACollidersWithoutRendererIsNeutralAndATriggerIsNotDrawn) {
  SetSky({0.3f, 0.5f, 0.9f, 1}, {0.3f, 0.5f, 0.9f, 1});
  const Pixels frame = Frame();
  const Color wall = At(frame, WindowPoint({2.5f, 1, 0}));
  EXPECT_NEAR(wall.r, wall.g, 0.08f) << Show(wall);
  EXPECT_NEAR(wall.g, wall.b, 0.08f) << Show(wall);
  EXPECT_GT(wall.r, 0.25f) << Show(wall);
  const Color trigger = At(frame, WindowPoint({-2.5f, 1, 0}));
  EXPECT_TRUE(Near(trigger, {0.3f, 0.5f, 0.9f, 1})) << Show(trigger);
}

TEST_F(WindowFrameTest, ATextsPixelsStayInsideItsRectangle) {
  SetSky({1, 1, 1, 1}, {1, 1, 1, 1});
  const Pixels frame = Frame();
  // The label's rectangle: 100 by 40 around (60, 200) from the bottom left.
  const Region rect{10, 20, 110, 60};
  const auto dark = [](Color p) { return p.r + p.g + p.b < 1.2f; };
  EXPECT_GT(Count(frame, rect, dark), 60);
  EXPECT_EQ(Count(frame, {0, 0, kWidth, rect.y0}, dark), 0);
  EXPECT_EQ(Count(frame, {0, rect.y1, rect.x1 + 20, rect.y1 + 15}, dark), 0);
}

TEST_F(WindowFrameTest, APlayingParticleSystemShowsItsPoints) {
  SetSky({0, 0, 0, 1}, {0, 0, 0, 1});
  const Vec2 at = WindowPoint({-1.5f, 0.2f, 0});
  const Region around{static_cast<int>(at.x) - 40, static_cast<int>(at.y) - 80,
                      static_cast<int>(at.x) + 40, static_cast<int>(at.y) + 10};
  const auto warm = [](Color p) { return p.r > 0.3f && p.g > 0.2f && p.b < p.g; };
  EXPECT_GT(Count(Frame(), around, warm), 20);
  ctx_.world().FindComponent<ParticleSystem>()->Stop();
  EXPECT_EQ(Count(Frame(), around, warm), 0);
}

TEST_F(WindowFrameTest, TheFocusedInputFieldShowsABlinkingCaretAfterItsText) {
  SetSky({1, 1, 1, 1}, {1, 1, 1, 1});
  // The field: 120 by 30 around (250, 30) from the bottom left.
  const Region field{190, 195, 310, 225};
  const auto dark = [](Color p) { return p.r + p.g + p.b < 1.0f; };
  EXPECT_EQ(Count(Frame(), field, dark), 0) << "no caret without the focus";
  auto* input = ctx_.world().FindComponent<InputField>();
  EventSystem::Of(ctx_).SetSelected(&input->object());
  input->ActivateInputField();
  input->TypeText("Ana");
  const double t = ctx_.clock().unscaledTime();
  const int phase = static_cast<int>((t - std::floor(t)) * 60);  // frames into this second
  const Pixels on = Frame(60 - phase + 15);  // a quarter into a second: the caret is on
  Vec2 ink;
  const int text = Count(on, field, dark, &ink);
  EXPECT_GT(text, 30);
  const Pixels off = Frame(30);  // three quarters in: off
  Vec2 letters;
  const int without = Count(off, field, dark, &letters);
  EXPECT_GT(without, 20) << "the text stays";
  EXPECT_GE(text - without, 12) << "the caret is a bar at least as tall as the line";
  EXPECT_GT(ink.x, letters.x) << "and it stands after the text";
}

TEST_F(WindowFrameTest, AnOpenDropdownShowsItsListBelowIt) {
  SetSky({0, 0, 0, 1}, {0, 0, 0, 1});
  // The dropdown is 80 by 20 at the top middle; its two entries hang below it.
  const Region list{120, 30, 200, 70};
  const auto lit = [](Color p) { return p.r + p.g + p.b > 1.5f; };
  EXPECT_EQ(Count(Frame(), list, lit), 0);
  ctx_.world().FindComponent<Dropdown>()->Show();
  const Pixels open = Frame();
  EXPECT_GT(Count(open, list, lit), 80 * 40 * 3 / 4);
  const auto dark = [](Color p) { return p.r + p.g + p.b < 1.0f; };
  EXPECT_GT(Count(open, list, dark), 20) << "the entries' texts";
}

TEST_F(WindowFrameTest, AGroupAtHalfAlphaHalvesWhatIsBehindItAndAFillShowsItsShare) {
  SetSky({0.8f, 0.6f, 0.4f, 1}, {0.8f, 0.6f, 0.4f, 1});
  const Pixels frame = Frame();
  const Color behind = frame.At(200, 40);  // beside the fade, on the same row
  const Color faded = frame.At(270, 40);
  EXPECT_TRUE(Near(faded, {behind.r / 2, behind.g / 2, behind.b / 2, 1}, 0.04f))
      << Show(faded) << " behind " << Show(behind);

  // Filled to half, the image covers the left half of its rectangle (x 230 to 310).
  ctx_.world().Find("Fade")->GetComponent<Image>()->SetFillAmount(0.5f);
  const Pixels half = Frame();
  EXPECT_TRUE(Near(half.At(250, 40), faded, 0.04f)) << Show(half.At(250, 40));
  EXPECT_TRUE(Near(half.At(290, 40), behind, 0.04f)) << Show(half.At(290, 40));
}

TEST_F(WindowFrameTest, TheJoystickKnobFollowsADragWithTheLeftButton) {
  SetSky({0, 0, 0, 1}, {0, 0, 0, 1});
  // The stick shows both its images in the base's colour, faint: the knob is where the two
  // overlap, twice as deep a blue as the base alone.
  const auto knob = [](Color p) { return p.b > 0.45f && p.r < 0.15f && p.g < 0.15f; };
  const Region stick{0, 100, 160, kHeight};
  ASSERT_EQ(Count(Frame(2), stick, knob), 0) << "the stick shows only under a finger";

  input_->MouseButton(MouseButton::Left, true, {60, 180});
  Vec2 before;
  ASSERT_GT(Count(Frame(3), stick, knob, &before), 100);
  EXPECT_NEAR(before.x, 60, 4);
  EXPECT_NEAR(before.y, 180, 4);

  for (float x : {70.0f, 80.0f, 90.0f}) {
    input_->MouseMotion({x, 180});
    Frame();
  }
  Vec2 after;
  ASSERT_GT(Count(Frame(), stick, knob, &after), 100);
  EXPECT_NEAR(after.x - before.x, 30, 5);
  EXPECT_NEAR(after.y, before.y, 3);
}

TEST_F(WindowFrameTest, AMissingFontIsNamedAndNoWindowOpens) {
  std::string error;
  auto window = Window::Open(
      {.width = 200, .height = 100, .hidden = true, .fontFile = "/nonexistent/NoSuchFont.ttf"},
      error);
  EXPECT_FALSE(window);
  EXPECT_NE(error.find("/nonexistent/NoSuchFont.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

// The program's own run: --window --screenshot writes the frame at --at as a PNG.
TEST_F(WindowFrameTest, TheScreenshotOfARunShowsTheSceneAtItsMoment) {
  const std::string png = (std::filesystem::path(::testing::TempDir()) / "frame.png").string();
  std::filesystem::remove(png);
  cumbre::app::RunOptions options;
  options.scene = Fixture();
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.window = true;
  options.width = kWidth;
  options.height = kHeight;
  options.screenshot = png;
  options.at = 0.5f;
  options.logLevel = "warn";
  ASSERT_EQ(cumbre::app::Run(options), 0);
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &channels, 4);
  ASSERT_TRUE(data) << png;
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  const unsigned char* centre = data + ((kHeight / 2) * kWidth + kWidth / 2) * 4;
  EXPECT_GT(centre[0], 128);
  EXPECT_LT(centre[1], 60);
  stbi_image_free(data);
}

}  // namespace
}  // namespace engine
