// The course's pause menu as players use it, with a finger through the event system: alone,
// opening it stops time and sound and releases the stick; online the world runs on. Its
// controls apply and save the settings. Leaving, alone or online, goes back to the menu through
// the loading scene with time and sound running; a lost connection in the middle of an online
// game shows the connection-lost panel, whose button leads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "app/BuildList.h"
#include "app/Runner.h"
#include "camera/cam.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/EventSystem.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/pausa.h"
#include "multiplayer/LobbyReturn.h"
#include "player/myJoystick.h"
#include "tests/support/OnlineCourseRoom.h"
#include "tests/support/TempFolder.h"

namespace cumbre::test {
namespace {

using engine::Vec2;
using Records = std::vector<nlohmann::json>;

// Canvas points of the course's controls (scenes/course.json), from the screen's centre.
constexpr Vec2 kPauseButton{370, -10};
constexpr Vec2 kResume{-110, -150};
constexpr Vec2 kLeave{110, -150};
constexpr Vec2 kConnectionLostMenu{0, -60};
constexpr Vec2 kStick{-250, -150};
constexpr Vec2 kScreenCentre{app::kScreenWidth / 2, app::kScreenHeight / 2};
constexpr int kFinger = 3;

std::vector<std::string> Values(const Records& records, const std::string& kind,
                                const std::string& field) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    if (r.value("kind", "") == kind) out.push_back(r.value(field, ""));
  }
  return out;
}

// A tap with one finger, `frames` running the world between its down and its up.
void Tap(engine::ScriptedInput& input, Vec2 canvas, const std::function<void()>& frames) {
  input.TouchBegin(kFinger, canvas + kScreenCentre);
  frames();
  input.TouchEnd(kFinger);
  frames();
}

bool Shown(const engine::Ref<engine::Object>& panel) {
  return panel && panel->activeSelf();
}

// One player alone on the course, which starts from the build list as the loading scene starts
// it, on a preferences file. Without `chain` the build list holds the course alone.
class AloneOnTheCourse {
 public:
  explicit AloneOnTheCourse(const std::filesystem::path& prefs, bool chain = true)
      : ctx_("player"), scope_(ctx_) {
    app::RegisterTypes();
    input_ = app::PrepareClient(ctx_, CUMBRE_SOURCE_DIR);
    ctx_.SetPrefs(std::make_unique<engine::FilePrefs>(prefs));
    ctx_.journal().SetSink([this](const nlohmann::json& r) { records.push_back(r); });
    engine::SceneManager& scenes = engine::SceneManager::Of(ctx_);
    if (chain) {
      EXPECT_TRUE(app::LoadBuildList(ctx_, CUMBRE_SOURCE_DIR));
    } else {
      scenes.AddToBuildList("Course", "scenes/course.json");
    }
    EXPECT_TRUE(scenes.LoadScene("Course"));
    Frames(3);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) ctx_.Step(1.0f / 60);
  }
  void Tap(Vec2 canvas) {
    test::Tap(*input_, canvas, [this] { Frames(1); });
  }
  pausa& pause() const { return *Game()->ps; }
  // The scene object of that name, shown or not.
  engine::Object& Panel(std::string_view name) {
    for (const auto& o : ctx_.world().objects()) {
      if (o->name() == name) return *o;
    }
    ADD_FAILURE() << "no object " << name;
    return *ctx_.world().objects().front();
  }
  engine::Context& ctx() { return ctx_; }
  engine::ScriptedInput& input() { return *input_; }
  // Runs until the menu scene is up, for at most ten seconds of frames, tapping the screen now
  // and then to pass the loading screen's prompt.
  bool ReachMenu() {
    for (int i = 0; i < 600 && Scene() != "Menu"; ++i) {
      if (i % 30 == 29) Tap({0, 0});
      Frames(1);
    }
    return Scene() == "Menu";
  }
  std::string Scene() { return engine::SceneManager::Of(ctx_).activeScene().name; }

  Records records;

 private:
  engine::Context ctx_;
  engine::ContextScope scope_;
  engine::ScriptedInput* input_ = nullptr;
};

class PauseAlone : public ::testing::Test {
 protected:
  PauseAlone() : folder_("pause") {}
  std::filesystem::path Prefs() const { return folder_.path() / "prefs.json"; }

  testsupport::TempFolder folder_;
};

TEST_F(PauseAlone, OpeningStopsTimeAndSoundAndReleasesTheStickClosingRunsThemAgain) {
  AloneOnTheCourse p(Prefs());
  // A finger holds the stick forward when the other opens the menu.
  p.input().TouchBegin(1, kStick + kScreenCentre);
  p.Frames(2);
  p.input().TouchMove(1, kStick + Vec2{0, 60} + kScreenCentre);
  p.Frames(2);
  myJoystick& stick = *Game()->joystick;
  ASSERT_GT(stick.position.y, 0.5f);
  p.Tap(kPauseButton);
  EXPECT_TRUE(p.pause().GamePaused);
  EXPECT_EQ(p.ctx().clock().timeScale(), 0);
  EXPECT_TRUE(engine::AudioListener::Paused());
  EXPECT_EQ(stick.position, Vec2(0, 0));
  EXPECT_EQ(stick.toqueId, stick.amount);
  EXPECT_TRUE(p.Panel("PauseMenu").activeSelf());
  EXPECT_FALSE(p.Panel("PauseButton").activeSelf());

  p.input().TouchEnd(1);
  p.Tap(kResume);
  EXPECT_FALSE(p.pause().GamePaused);
  EXPECT_EQ(p.ctx().clock().timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::Paused());
  EXPECT_FALSE(p.Panel("PauseMenu").activeSelf());
  EXPECT_TRUE(p.Panel("PauseButton").activeSelf());
  EXPECT_EQ(Values(p.records, "hub event", "event").back(), "UpdateSetting");
}

TEST_F(PauseAlone, TheControlsShowTheSavedSettings) {
  struct Case {
    const char* name;
    std::function<void(engine::PrefsStore&)> saved;
    int idioma, calidad, fps;
    float sensibilidad;
  };
  const std::vector<Case> cases{
      {"nothing saved", [](engine::PrefsStore&) {}, 0, 0, 0, pausa::kSensibilidadAbsent},
      {"all saved",
       [](engine::PrefsStore& prefs) {
         prefs.SetInt("idioma", 3);
         prefs.SetInt("calidad", 1);
         prefs.SetInt("fps", 1);
         prefs.SetFloat("sensibilidad", 2.5f);
       },
       3, 1, 1, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Prefs());
    {
      engine::FilePrefs prefs(Prefs());
      c.saved(prefs);
      prefs.Save();
    }
    AloneOnTheCourse p(Prefs());
    pausa& pause = p.pause();
    EXPECT_EQ(pause.idioma->value(), c.idioma);
    EXPECT_EQ(pause.calidad->value(), c.calidad);
    EXPECT_EQ(pause.fps->value(), c.fps);
    EXPECT_FLOAT_EQ(pause.sensibilidad->value(), c.sensibilidad);
  }
}

TEST_F(PauseAlone, EachSettingAppliesSavesAndReachesTheCameraOnResuming) {
  AloneOnTheCourse p(Prefs());
  p.Tap(kPauseButton);
  pausa& pause = p.pause();
  engine::RenderSettings& render = engine::RenderSettings::Of(p.ctx());
  struct Case {
    const char* name;
    std::function<void()> choose;
    std::function<void()> check;
  };
  const std::vector<Case> cases{
      {"language", [&] { pause.idioma->SetValue(2); },
       [&] {
         EXPECT_EQ(SaveLoad::idioma.get(), 2);
         EXPECT_EQ(Values(p.records, "hub event", "event").back(), "UpdateLanguage");
       }},
      {"quality", [&] { pause.calidad->SetValue(1); },
       [&] {
         EXPECT_EQ(SaveLoad::calidad.get(), 1);
         EXPECT_EQ(render.qualityLevel(), 1);
       }},
      {"30 frames per second", [&] { pause.fps->SetValue(1); },
       [&] {
         EXPECT_EQ(SaveLoad::fps.get(), 1);
         EXPECT_EQ(render.targetFrameRate(), 30);
       }},
      {"60 frames per second", [&] { pause.fps->SetValue(0); },
       [&] {
         EXPECT_EQ(SaveLoad::fps.get(), 0);
         EXPECT_EQ(render.targetFrameRate(), 60);
       }},
      {"any other frame-rate choice is 30", [&] { pause.Fps(2); },
       [&] { EXPECT_EQ(render.targetFrameRate(), 30); }},
      {"camera sensitivity", [&] { pause.sensibilidad->SetValue(1.5f); },
       [&] { EXPECT_FLOAT_EQ(SaveLoad::sensibilidad.get(), 1.5f); }},
      {"turret sensitivity", [&] { pause.SensibilidadTurret(0.8f); },
       [&] { EXPECT_FLOAT_EQ(SaveLoad::sensibilidadTurret.get(), 0.8f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.choose();
    c.check();
  }
  // The camera takes the new sensitivity when the menu closes.
  cam& camera = *p.ctx().world().FindComponent<cam>();
  p.Tap(kResume);
  EXPECT_FLOAT_EQ(camera.sensibilidad, 1.5f);
  // Saved: a store opened afresh on the file holds every choice.
  engine::FilePrefs saved(Prefs());
  EXPECT_EQ(saved.GetInt("idioma"), 2);
  EXPECT_EQ(saved.GetInt("calidad"), 1);
  EXPECT_EQ(saved.GetInt("fps"), 2);
  EXPECT_FLOAT_EQ(saved.GetFloat("sensibilidad"), 1.5f);
  EXPECT_FLOAT_EQ(saved.GetFloat("sensibilidadTurret"), 0.8f);
}

TEST_F(PauseAlone, LeavingFromTheOpenMenuReachesTheMenuWithTimeAndSoundRunning) {
  struct Case {
    const char* name;
    std::function<void(AloneOnTheCourse&)> leave;
  };
  const std::vector<Case> cases{
      {"the leave button", [](AloneOnTheCourse& p) { p.Tap(kLeave); }},
      {"straight back to the menu", [](AloneOnTheCourse& p) { p.pause().BackToMenu(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AloneOnTheCourse p(Prefs());
    p.Tap(kPauseButton);
    ASSERT_EQ(p.ctx().clock().timeScale(), 0);
    c.leave(p);
    EXPECT_EQ(p.ctx().clock().timeScale(), 1);
    EXPECT_FALSE(engine::AudioListener::Paused());
    ASSERT_TRUE(p.ReachMenu());
    EXPECT_EQ(Values(p.records, "scene loaded", "name"),
              (std::vector<std::string>{"Course", "Load", "Menu"}));
    EXPECT_EQ(p.ctx().clock().timeScale(), 1);
    EXPECT_FALSE(engine::AudioListener::Paused());
  }
}

TEST_F(PauseAlone, LeavingWhenTheLoadingSceneCannotLoadLeavesTheCourseRunning) {
  AloneOnTheCourse p(Prefs(), false);
  engine::log::Capture log;
  p.Tap(kPauseButton);
  p.Tap(kLeave);
  EXPECT_TRUE(log.Contains("cannot load the loading scene \"Load\""));
  EXPECT_EQ(p.Scene(), "Course");
  EXPECT_EQ(p.ctx().clock().timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::Paused());
}

// ---- online ----

struct PausePlayer : OnlineClient {
  ~PausePlayer() { ctx.reset(); }

  Records records;

  engine::ScriptedInput& script() const {
    return *dynamic_cast<engine::ScriptedInput*>(engine::Input::Of(*ctx).source());
  }
  pausa& pause() const { return *game()->ps; }
  // False too once the course is gone.
  bool ConnectionLostShown() const {
    engine::ContextScope scope(*ctx);
    const ManageGame* g = game();
    return g && g->ps && Shown(g->ps->conectionLost);
  }
  std::string Scene() const {
    engine::ContextScope scope(*ctx);
    return engine::SceneManager::Of(*ctx).activeScene().name;
  }
  std::vector<std::string> ScenesLoaded() const { return Values(records, "scene loaded", "name"); }
};

class PauseOnline : public OnlineCourseRoom<PausePlayer> {
 protected:
  PauseOnline() : OnlineCourseRoom(43, "scenes/course.json") {}

  // Ana123 and Bruno456 on the course, each a phone of the headless run's screen with the
  // lobby's return to the menu installed, as the lobby leaves it.
  void TwoOnline() {
    for (const char* nickname : {"Ana123", "Bruno456"}) {
      players_.push_back(&Join(nickname, [](PausePlayer& c) {
        app::RegisterBotTypes();
        c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
      }));
    }
    LoadCourse(*players_[0]);
    for (PausePlayer* c : players_) Ready(*c);
  }
  PausePlayer& ana() { return *players_[0]; }
  PausePlayer& bruno() { return *players_[1]; }
  void Tap(PausePlayer& c, Vec2 canvas) {
    test::Tap(c.script(), canvas, [this] { Run(20); });
  }

 private:
  // The game's scene chain after the course the room loads (build index 0 of the room).
  static void LoadBuildList(PausePlayer& c) {
    engine::SceneManager& scenes = engine::SceneManager::Of(*c.ctx);
    scenes.AddToBuildList("Menu", "scenes/menu.json");
    scenes.AddToBuildList("Load", "scenes/load.json");
  }
  static void Ready(PausePlayer& c) {
    engine::ContextScope scope(*c.ctx);
    c.script().SetScreenSize(app::kScreenWidth, app::kScreenHeight);
    engine::Screen::Of(*c.ctx).SetSize(app::kScreenWidth, app::kScreenHeight);
    engine::EventSystem::Of(*c.ctx);
    LobbyReturn::Of(*c.ctx);
    LoadBuildList(c);
  }

  std::vector<PausePlayer*> players_;
};

TEST_F(PauseOnline, TheWorldRunsOnBehindTheOpenMenu) {
  TwoOnline();
  Tap(ana(), kPauseButton);
  engine::ContextScope scope(*ana().ctx);
  EXPECT_TRUE(ana().pause().GamePaused);
  EXPECT_EQ(ana().ctx->clock().timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::Paused());
}

TEST_F(PauseOnline, LeavingDisconnectsAndGoesBackOnceWithNoConnectionLostPanel) {
  TwoOnline();
  Tap(ana(), kPauseButton);
  Tap(ana(), kLeave);
  EXPECT_FALSE(ana().room->IsConnected());
  EXPECT_FALSE(ana().ConnectionLostShown());
  Run(100);
  EXPECT_EQ(ana().ScenesLoaded(), (std::vector<std::string>{"Course", "Load"}));
  // The other player plays on without her.
  EXPECT_EQ(bruno().Scene(), "Course");
  EXPECT_EQ(bruno().game()->CantidadDeJugadores(), 1);
  EXPECT_FALSE(bruno().ConnectionLostShown());
}

TEST_F(PauseOnline, ALostConnectionMidGameShowsThePanelWhoseButtonLeadsBack) {
  TwoOnline();
  // Bruno's game has ended: his disconnect is expected.
  {
    engine::ContextScope scope(*bruno().ctx);
    bruno().pause().EndGame();
  }
  service().server().Shutdown();
  Run(100);
  EXPECT_FALSE(ana().room->IsConnected());
  EXPECT_TRUE(ana().ConnectionLostShown());
  EXPECT_FALSE(bruno().ConnectionLostShown());
  // The panel answers the disconnect: the scene stays until the player chooses.
  EXPECT_EQ(ana().ScenesLoaded(), std::vector<std::string>{"Course"});
  Tap(ana(), kConnectionLostMenu);
  Run(100);
  EXPECT_EQ(ana().ScenesLoaded(), (std::vector<std::string>{"Course", "Load"}));
}

}  // namespace
}  // namespace cumbre::test
