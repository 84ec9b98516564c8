// The race status with several clients of one room on the in-process service, in the race
// fixture of tests/fixtures/multiplayer/race-status.json (the status, its five sequences, the
// stopwatch, the scoreboard panel and the player count on the HUD). The start comes from the
// event hub's StartGame, as the locomotive lever raises it, and each finish from the hub's
// FinishGame, as the endurance point raises it on every client at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Markup.h"
#include "frame/Cronometro.h"
#include "multiplayer/GameStatus.h"
#include "multiplayer/PlayersStatus.h"
#include "multiplayer/Score.h"
#include "multiplayer/ScoreSettings.h"
#include "tests/multiplayer/OnlineCourse.h"

namespace cumbre::test::race_status {
namespace {

using test::CourseClient;
using test::LoadCharacterAssets;
using test::OnlineCourseRoom;
using test::RegisterTypes;

using engine::AssetRef;
using engine::Sprite;

constexpr const char* kRaceScene = "tests/fixtures/multiplayer/race-status.json";

// The scoreboard panel, shown or not.
Score& BoardOf(const engine::World& world) {
  for (const auto& o : world.objects()) {
    if (auto* board = o->isTemplate() ? nullptr : o->GetComponent<Score>()) return *board;
  }
  throw std::runtime_error("no scoreboard in the scene");
}

AssetRef<Sprite> Picture(const std::string& name) {
  return AssetRef<Sprite>(name, std::make_shared<Sprite>(Sprite{name, {32, 32}}));
}

// A board row as a line: "place nickname seconds" and " left" for a leaver.
std::vector<std::string> Lines(const std::vector<BoardRow>& board) {
  std::vector<std::string> lines;
  for (const BoardRow& row : board) {
    lines.push_back(std::to_string(row.place) + " " + row.nickname + " " +
                    std::to_string(row.tiempo) + (row.finished ? "" : " left"));
  }
  return lines;
}

class RaceStatusTest : public OnlineCourseRoom<CourseClient> {
 protected:
  RaceStatusTest() : OnlineCourseRoom(23, kRaceScene) {}

  CourseClient& Connect(const std::string& nickname) {
    return Join(nickname, [](CourseClient& c) {
      c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
    });
  }
  // Ana123 (the master client), Bruno456 and Carla789 on the course.
  void ThreeOnTheCourse(const std::string& third = "Carla789") {
    clients_ = {&Connect("Ana123"), &Connect("Bruno456"), &Connect(third)};
    LoadCourse(*clients_[0]);
  }

  static GameStatus& Status(const CourseClient& c) {
    return *c.ctx->world().FindComponent<GameStatus>();
  }
  static Cronometro& Clock(const CourseClient& c) { return *c.game()->cronometro; }
  static Score& Board(const CourseClient& c) { return BoardOf(c.ctx->world()); }
  template <class E>
  static void Raise(const CourseClient& c, E ManageEvent::*event, const char* name) {
    engine::ContextScope scope(*c.ctx);
    ManageEvent::Emit(event, name);
  }
  static void Start(const CourseClient& c) { Raise(c, &ManageEvent::StartGame, "StartGame"); }
  static void Finish(const CourseClient& c) { Raise(c, &ManageEvent::FinishGame, "FinishGame"); }
  // The texts shown on a client's screen, in order.
  static std::vector<std::string> Shown(const CourseClient& c) {
    return c.Journaled("message shown", "", "text");
  }
  static size_t Count(const std::vector<std::string>& texts, const std::string& part) {
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
  // The name and time texts of the rows the panel shows, and whether each has the success mark.
  static std::vector<std::string> PanelRows(const CourseClient& c) {
    std::vector<std::string> rows;
    for (engine::Object* row : Board(c).rows()) {
      const auto* s = row->GetComponent<ScoreSettings>();
      rows.push_back(s->nameTxt->text + " " + s->time->text + " " +
                     (s->iconSucces->sprite.name().empty() ? "-" : s->iconSucces->sprite.name()));
    }
    return rows;
  }
  void GivePictures() {
    for (CourseClient* c : clients_) {
      Score& board = Board(*c);
      board.fail = Picture("fail");
      for (IconScore& icon : board.iconScore) icon.succes = Picture("ok");
    }
  }

  std::vector<CourseClient*> clients_;
};

TEST_F(RaceStatusTest, OnlyTheMasterClientStartsAndItsGStartsEveryClient) {
  ThreeOnTheCourse();
  Start(*clients_[1]);
  Run(500);
  for (CourseClient* c : clients_) EXPECT_EQ(c->game()->startGame, 0) << c->nickname();
  EXPECT_FALSE(clients_[0]->room->Room().properties.contains("G"));

  Start(*clients_[0]);
  Run(2500);
  for (CourseClient* c : clients_) {
    SCOPED_TRACE(c->nickname());
    EXPECT_EQ(c->game()->startGame, 1);
    EXPECT_EQ(c->room->Room().properties.at("G").AsInt(), 1);
    EXPECT_FALSE(c->room->Room().open);
    EXPECT_EQ(c->Journaled("race start", "").size(), 1u);
    // The start sequence started the stopwatch.
    EXPECT_GE(Clock(*c).segundo, 1);
    std::vector<std::string> names;
    for (const PlayerScore& s : Status(*c).score) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ana123", "Bruno456", "Carla789"}));
  }
  // A second pull of the lever starts nothing again.
  Start(*clients_[0]);
  Run(200);
  EXPECT_EQ(clients_[0]->Journaled("race start", "").size(), 1u);
}

TEST_F(RaceStatusTest, FinishTimesAndPlacesAreTheSameOnEveryClient) {
  ThreeOnTheCourse();
  GivePictures();
  Start(*clients_[0]);
  Run(3000);
  Finish(*clients_[1]);
  // Bruno456 celebrates, then watches the others race.
  Run(2500);
  GameStatus& bruno = Status(*clients_[1]);
  EXPECT_FALSE(bruno.isCelebrating);
  EXPECT_FALSE(bruno.over());
  EXPECT_TRUE(clients_[1]->game()->EndGame);
  // Its stopwatch started when "G" reached it; a counted second lasts one frame more than a second.
  EXPECT_EQ(Clock(*clients_[1]).catchTime, 2);
  Run(2000);
  Finish(*clients_[0]);
  Finish(*clients_[2]);
  Run(1000);
  // Everyone has finished, but the finishers still celebrate.
  EXPECT_FALSE(Status(*clients_[0]).over());
  Run(1500);
  // The places follow the times every player's stopwatch took, equal times by nickname.
  const std::vector<std::string> expected{"1 Bruno456 2", "2 Ana123 7", "3 Carla789 7"};
  for (CourseClient* c : clients_) {
    SCOPED_TRACE(c->nickname());
    EXPECT_TRUE(Status(*c).over());
    EXPECT_EQ(Lines(Status(*c).Board()), expected);
    EXPECT_EQ(PanelRows(*c), (std::vector<std::string>{"Bruno 00:00:02 ok", "Ana 00:00:07 ok",
                                                       "Carla 00:00:07 ok"}));
    EXPECT_EQ(c->Journaled("scoreboard", "").size(), 1u);
  }
  for (size_t i : {0u, 2u}) EXPECT_EQ(Clock(*clients_[i]).catchTime, 7);
  // Each client saw the other two finish.
  EXPECT_EQ(Count(Shown(*clients_[0]), "reached the summit"), 2u);
}

TEST_F(RaceStatusTest, TheLastRacerLeavingBringsTheScoreboard) {
  ThreeOnTheCourse("<i>Carla</i>789");
  GivePictures();
  Start(*clients_[0]);
  Run(2500);
  Finish(*clients_[0]);
  Finish(*clients_[1]);
  Run(3000);
  EXPECT_FALSE(Status(*clients_[0]).over());
  clients_[2]->room->LeaveRoom();
  Run(1000);
  for (size_t i : {0u, 1u}) {
    CourseClient& c = *clients_[i];
    SCOPED_TRACE(c.nickname());
    EXPECT_TRUE(Status(c).over());
    EXPECT_EQ(Lines(Status(c).Board()),
              (std::vector<std::string>{"1 Ana123 2", "2 Bruno456 2", "3 <i>Carla</i>789 0 left"}));
    const std::vector<std::string> rows = PanelRows(c);
    ASSERT_EQ(rows.size(), 3u);
    // The leaver's name is shown as typed, never as markup, with the fail mark.
    EXPECT_EQ(rows[2], engine::EscapeMarkup("<i>Carla</i>") + " 00:00:00 fail");
    EXPECT_EQ(Count(Shown(c), "left the room"), 1u);
  }
  // The race status lets a player who had finished leave without a notice (the HUD's room
  // notices, gone here, would still say it).
  {
    engine::ContextScope scope(*clients_[0]->ctx);
    for (auto* notices : clients_[0]->ctx->world().FindComponents<PlayersStatus>()) {
      clients_[0]->ctx->world().Destroy(notices);
    }
  }
  Run(100);
  clients_[1]->room->LeaveRoom();
  Run(1000);
  EXPECT_EQ(Count(Shown(*clients_[0]), "left the room"), 1u);
  EXPECT_EQ(Status(*clients_[0]).ListPlayerLeft, (std::vector<std::string>{"<i>Carla</i>789"}));
}

TEST_F(RaceStatusTest, APlayerLeavingBeforeTheStartIsNoticed) {
  ThreeOnTheCourse();
  clients_[2]->room->LeaveRoom();
  Run(1000);
  EXPECT_EQ(Count(Shown(*clients_[0]), "left the room"), 1u);
  EXPECT_EQ(Count(Shown(*clients_[0]), "Carla"), 1u);
}

TEST_F(RaceStatusTest, APlayerAloneWaitsUntilSomebodyJoinsAndTheRoomClosesOnce) {
  clients_ = {&Connect("Ana123")};
  LoadCourse(*clients_[0]);
  Run(500);
  const engine::Object* waiting = Status(*clients_[0]).waitingNotice();
  ASSERT_NE(waiting, nullptr);
  EXPECT_NE(waiting->GetComponentInChildren<engine::Text>(true)->text.find("Waiting for players"),
            std::string::npos);
  clients_.push_back(&Connect("Bruno456"));
  clients_.push_back(&Connect("Carla789"));
  Run(1500);
  EXPECT_EQ(Status(*clients_[0]).waitingNotice(), nullptr);
  EXPECT_EQ(Count(Shown(*clients_[0]), "joined the room"), 2u);

  Start(*clients_[0]);
  Run(1000);
  clients_[2]->room->LeaveRoom();
  Run(1000);
  for (size_t i : {0u, 1u}) {
    EXPECT_EQ(Count(Shown(*clients_[i]), "the room is closed"), 1u) << clients_[i]->nickname();
  }
}

// A peer's "Status" and "Time" are its own to write, and may be anything: each report is checked,
// and a finish is final (a later report neither moves its time nor takes it back).
TEST_F(RaceStatusTest, APeersFinishReportsAreCheckedAndCountedOnce) {
  ThreeOnTheCourse();
  Start(*clients_[0]);
  Run(1500);
  struct Case {
    size_t sender;
    engine::PropertyTable report;
    const char* name;
    bool finished;
    int seconds;
  };
  const std::vector<Case> cases{
      {1, {{"Status", engine::Value("1")}}, "Bruno456", false, 0},
      {1,
       {{"Status", engine::Value(int32_t{1})}, {"Time", engine::Value(int32_t{-5})}},
       "Bruno456",
       true,
       0},
      {1,
       {{"Status", engine::Value(int32_t{1})}, {"Time", engine::Value(int32_t{9})}},
       "Bruno456",
       true,
       0},
      {1, {{"Status", engine::Value(int32_t{0})}}, "Bruno456", true, 0},
      {2, {{"Status", engine::Value(int32_t{1})}}, "Carla789", true, 0},
  };
  for (const Case& c : cases) {
    clients_[c.sender]->room->SetLocalPlayerProperties(c.report);
    Run(500);
    const GameStatus& ana = Status(*clients_[0]);
    auto entry = std::find_if(ana.score.begin(), ana.score.end(),
                              [&](const PlayerScore& s) { return s.name == c.name; });
    ASSERT_NE(entry, ana.score.end());
    EXPECT_EQ(entry->termino, c.finished) << c.name;
    EXPECT_EQ(entry->tiempo, c.seconds) << c.name;
  }
  EXPECT_EQ(Status(*clients_[0]).ListPlayerfinish,
            (std::vector<std::string>{"Bruno456", "Carla789"}));
  Finish(*clients_[0]);
  Run(2500);
  EXPECT_TRUE(Status(*clients_[0]).over());
}

// Nobody finishes a race that has not started: an early report is dropped, and the race ends
// only with the real finishes.
TEST_F(RaceStatusTest, AFinishReportedBeforeTheStartEndsNothing) {
  ThreeOnTheCourse();
  clients_[1]->room->SetLocalPlayerProperties({{"Status", engine::Value(int32_t{1})}});
  Run(500);
  for (size_t i : {0u, 2u}) {
    EXPECT_FALSE(Status(*clients_[i]).over()) << clients_[i]->nickname();
    EXPECT_TRUE(Status(*clients_[i]).ListPlayerfinish.empty());
  }
  Start(*clients_[0]);
  Run(1500);
  for (CourseClient* c : clients_) Finish(*c);
  Run(2500);
  for (CourseClient* c : clients_) {
    EXPECT_TRUE(Status(*c).over());
    EXPECT_EQ(Status(*c).Board().size(), 3u);
  }
}

// Single-player: one entry; the finish runs the celebration, which ends the race.
class SoloRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ContextScope scope(ctx_);
    RegisterTypes();
    LoadCharacterAssets(ctx_);
    engine::LoadScene(ctx_, kRaceScene);
    ctx_.Step(kFrame);
  }
  void Run(float seconds) {
    engine::ContextScope scope(ctx_);
    for (float t = 0; t < seconds; t += kFrame) ctx_.Step(kFrame);
  }
  GameStatus& Status() { return *ctx_.world().FindComponent<GameStatus>(); }
  Score& Board() { return BoardOf(ctx_.world()); }
  void Raise(OnlyEvent ManageEvent::*event, const char* name) {
    engine::ContextScope scope(ctx_);
    ManageEvent::Emit(event, name);
  }

  static constexpr float kFrame = 1.0f / 60;
  engine::Context ctx_{"solo", 5};
};

TEST_F(SoloRaceTest, TheFinishEndsTheRaceAfterTheCelebrationAndTheBoardFillsAfreshEachTime) {
  Raise(&ManageEvent::StartGame, "StartGame");
  ASSERT_EQ(Status().score.size(), 1u);
  EXPECT_EQ(Status().score[0].name, ManageGame::kOfflineName);
  Run(2.5f);
  Raise(&ManageEvent::FinishGame, "FinishGame");
  EXPECT_TRUE(Status().isCelebrating);
  // A second finish (a repeated trigger) changes nothing.
  Raise(&ManageEvent::FinishGame, "FinishGame");
  Run(1);
  EXPECT_FALSE(Status().over());
  Run(1.5f);
  EXPECT_TRUE(Status().over());
  EXPECT_EQ(Lines(Status().Board()), (std::vector<std::string>{"1 unknow 2"}));
  // The celebration saved the finish time as the best time.
  EXPECT_EQ(ctx_.prefs().GetInt(Cronometro::kBestTimeKey, -1), 2);
  ASSERT_EQ(Board().rows().size(), 1u);

  engine::Object& panel = Board().object();
  {
    engine::ContextScope scope(ctx_);
    panel.SetActive(false);
    panel.SetActive(true);
  }
  Run(kFrame);
  const engine::Transform& parent = *Board().rootParent;
  EXPECT_EQ(parent.object().children().size(), 1u);
  EXPECT_EQ(Board().rows().size(), 1u);
}

}  // namespace
}  // namespace cumbre::test::race_status
