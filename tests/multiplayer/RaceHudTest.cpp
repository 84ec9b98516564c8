// The race's HUD: the stopwatch counted frame by frame over a hand-stepped clock, its clock texts
// and the device's best time; the player count and the room's joined and left notices with
// clients of one room on the in-process service.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "frame/Cronometro.h"
#include "frame/SaveLoad.h"
#include "multiplayer/PlayerCount.h"
#include "multiplayer/PlayersStatus.h"
#include "tests/multiplayer/OnlineCourse.h"

namespace cumbre::test::race_hud {
namespace {

using test::CourseClient;
using test::OnlineCourseRoom;

// 3725 s is 1 h 2 min 5 s, and 86399 s is the last second before 24 hours. At 360000 s the hours
// field widens to three digits instead of wrapping at a day, and a negative count reads as zero.
TEST(CronometroText, ClockTextsOfSeconds) {
  const std::vector<std::pair<int, std::string>> cases{{0, "00:00:00"},       {59, "00:00:59"},
                                                       {3725, "01:02:05"},    {86399, "23:59:59"},
                                                       {360000, "100:00:00"}, {-5, "00:00:00"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(Cronometro::MostrarTiempo(seconds), text) << seconds;
  }
}

// One object carries both the stopwatch and the Text it writes to, so a test can read the display
// after stepping. No room is needed, and time passes only through Frames.
class CronometroTest : public ::testing::Test {
 protected:
  CronometroTest() {
    engine::ContextScope scope(ctx_);
    engine::World::Construction construction(ctx_.world());
    engine::Object* o = ctx_.world().CreateObject("Clock");
    text_ = o->AddComponent<engine::Text>();
    clock_ = o->AddComponent<Cronometro>();
  }
  void Frames(int count, float dt = kFrame) {
    engine::ContextScope scope(ctx_);
    for (int i = 0; i < count; ++i) ctx_.Step(dt);
  }
  void Start() {
    engine::ContextScope scope(ctx_);
    clock_->StartCronometro();
  }

  static constexpr float kFrame = 1.0f / 64;  // exact in binary, so the counts are exact
  engine::Context ctx_{"clock", 3};
  engine::Text* text_ = nullptr;
  Cronometro* clock_ = nullptr;
};

// The start counts its own frame; the frame after the one that reaches a second counts it and
// adds no time, so each counted second takes 65 frames of 1/64 s.
TEST_F(CronometroTest, ASecondIsCountedOnTheFrameAfterItIsReached) {
  // This frame comes before the start and leaves nothing in the count: seg() reaches exactly 1
  // from the start's own 1/64 plus the 63 frames below.
  Frames(1);
  Start();
  Frames(63);
  EXPECT_EQ(clock_->segundo, 0);
  EXPECT_FLOAT_EQ(clock_->seg(), 1);
  Frames(1);
  EXPECT_EQ(clock_->segundo, 1);
  EXPECT_FLOAT_EQ(clock_->seg(), 0);
  Frames(65 * 9);
  EXPECT_EQ(clock_->segundo, 10);
  // Ten seconds took more than ten seconds of game time.
  EXPECT_GT(ctx_.clock().time(), 10.1f);
}

TEST_F(CronometroTest, TheRunningTextShowsMinutesSecondsAndHundredthsOrHours) {
  Frames(1);
  Start();
  // The start already holds 1/64 s, so the first second is counted after 64 frames and the 61st
  // after 64 + 60 x 65 = 3964. Of the 3996 frames run here, 32 remain.
  Frames(65 * 61 + 31);
  EXPECT_EQ(clock_->segundo, 61);
  // 32/64 of a second accumulated: 50 hundredths.
  EXPECT_EQ(text_->text, "01:01:50");
  clock_->MostrarHora = true;
  // The format is applied when the text is next written, so the switch needs one more frame to
  // show. That frame adds only 1/64 s and the count stays at 61.
  Frames(1);
  EXPECT_EQ(text_->text, "00:01:01");
}

TEST_F(CronometroTest, ARestartCountsFromZeroAndDeactivationStops) {
  Frames(1);
  Start();
  Frames(65 * 3);
  EXPECT_EQ(clock_->segundo, 3);
  // No stop is needed before a second start: the count drops to 0 at once, before any frame runs.
  Start();
  EXPECT_EQ(clock_->segundo, 0);
  Frames(65);
  EXPECT_EQ(clock_->segundo, 1);
  EXPECT_EQ(clock_->StoreTime(), 1);
  EXPECT_EQ(clock_->catchTime, 1);
  {
    engine::ContextScope scope(ctx_);
    clock_->object().SetActive(false);
  }
  // Long enough to count two more seconds if the inactive object were still updated.
  Frames(65 * 2);
  EXPECT_EQ(clock_->segundo, 1);
}

TEST_F(CronometroTest, TheBestTimeIsKeptOnlyWhenLower) {
  struct Case {
    std::optional<int> saved;
    int now;
    int kept;
  };
  // With nothing saved, the first time is kept whatever it is. An equal time leaves the same
  // value, and 40 does not replace a saved 30.
  const std::vector<Case> cases{{std::nullopt, 40, 40}, {50, 40, 40}, {40, 40, 40}, {30, 40, 30}};
  for (const Case& c : cases) {
    engine::PrefsStore& prefs = ctx_.prefs();
    // The cases share one context, so the time kept by the previous case must go before the next.
    prefs.DeleteAll();
    if (c.saved) prefs.SetInt(Cronometro::kBestTimeKey, *c.saved);
    // The time to save is read from segundo, so setting it directly spares running 40 seconds of
    // frames.
    clock_->segundo = c.now;
    {
      engine::ContextScope scope(ctx_);
      clock_->GuardarTiempo();
    }
    EXPECT_EQ(prefs.GetInt(Cronometro::kBestTimeKey), c.kept) << c.now;
  }
}

class RaceHudOnlineTest : public OnlineCourseRoom<CourseClient> {
 protected:
  RaceHudOnlineTest() : OnlineCourseRoom(29, "tests/fixtures/multiplayer/race-status.json") {}

  CourseClient& Connect(const std::string& nickname) {
    return Join(nickname, [](CourseClient& c) {
      // The sink holds a reference to the client. CourseClient's destructor resets the context
      // before its records go, so a record written during that teardown still has a live list to
      // land in.
      c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
    });
  }
  // Call it only once this client has the course loaded: the component found is used unchecked.
  static std::string Count(const CourseClient& c) {
    engine::ContextScope scope(*c.ctx);
    return c.ctx->world().FindComponent<PlayerCount>()->contador->text;
  }
  static std::vector<std::string> Shown(const CourseClient& c) {
    return c.Journaled("message shown", "", "text");
  }
};

TEST_F(RaceHudOnlineTest, TheCountFollowsThePlayersAndTheNoticesNameThemByTheirTypedName) {
  CourseClient& ana = Connect("Ana123");
  CourseClient& bruno = Connect("Bruno456");
  LoadCourse(ana);
  EXPECT_EQ(Count(ana), "2");
  {
    engine::ContextScope scope(*ana.ctx);
    // Set before Carla joins, because both notices are compared below in the language this value
    // selects.
    SaveLoad::idioma.get() = 1;
  }
  CourseClient& carla = Connect("Carla789");
  ASSERT_TRUE(RunUntil([&] { return EveryoneSeesEveryone(); }));
  EXPECT_EQ(Count(ana), "3");
  EXPECT_EQ(Count(carla), "3");
  carla.room->LeaveRoom();
  // Gives the departure time to reach the remaining clients before their counts and notices are
  // read.
  Run(500);
  EXPECT_EQ(Count(ana), "2");
  EXPECT_EQ(Count(bruno), "2");
  const std::vector<std::string> shown = Shown(ana);
  // The nickname is Carla789, but the notice shows it without the trailing digits.
  const std::string joined =
      "<color=#00ffffff>Carla</color> <color=#ffa500ff>entró a la sala</color>";
  const std::string left =
      "<color=#00ffffff>Carla</color> <color=#ffa500ff>salió de la sala</color>";
  // Ana's journal may hold other notices too, so each text is searched for, and their order is not
  // checked.
  EXPECT_NE(std::find(shown.begin(), shown.end(), joined), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), left), shown.end());
}

TEST(PlayersStatusSolo, InSinglePlayerTheNoticesRemoveThemselves) {
  engine::Context ctx("solo", 7);
  engine::ContextScope scope(ctx);
  RegisterTypes();
  LoadCharacterAssets(ctx);
  // The same scene as the online tests, loaded here without a room; a single step is enough for
  // the notices to go.
  engine::LoadScene(ctx, "tests/fixtures/multiplayer/race-status.json");
  ctx.Step(1.0f / 60);
  EXPECT_TRUE(ctx.world().FindComponents<PlayersStatus>().empty());
  // The game manager counts the characters of the room; alone there are none.
  EXPECT_EQ(ctx.world().FindComponent<PlayerCount>()->contador->text, "0");
}

}  // namespace
}  // namespace cumbre::test::race_hud
