// The game manager in single-player: the start-up of a map scene, the game-mode switches, the
// player look-ups and the on-screen message lines.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {
namespace {

using engine::Object;
using engine::Ref;

constexpr float kDt = 1.0f / 60;

// Installs scripted advertising before any scene is built, because the start-up of a scene already
// asks for an interstitial. The platform owns the object; ads_ only borrows it to read the
// counter.
class SinglePlayer : public ::testing::Test {
 protected:
  SinglePlayer() : scope_(ctx_) {
    ads_ =
        &engine::Platform::Of(ctx_).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
  }
  engine::Context ctx_;
  engine::ContextScope scope_;
  engine::ScriptedAdvertising* ads_ = nullptr;
};

TEST_F(SinglePlayer, StartUpSpawnsTheChosenCharacterAtTheFirstStartPoint) {
  MapScene scene(ctx_);
  ManageGame& game = *scene.game;

  EXPECT_EQ(ManageGame::mg.get().get(), &game);
  EXPECT_FALSE(game.IsMultiplayer);
  EXPECT_EQ(game.playerName, "unknow");
  EXPECT_EQ(ads_->interstitialsShown, 1);
  // The scene is built with amounts of 4 and 7, so zeros here prove that the start-up emptied the
  // inventory.
  for (const Item& item : scene.items->listaObjetos) EXPECT_EQ(item.amount, 0);
  EXPECT_FALSE(scene.rising->points[0].disponible);
  EXPECT_TRUE(scene.rising->points[1].disponible);
  EXPECT_EQ(game.ourPointId, 1);
  ASSERT_TRUE(game.jugador);
  // "Ranger" is the second template of the scene, so this also shows that the choice goes by name
  // and not by position.
  EXPECT_EQ(game.jugador->name(), "Ranger");
  EXPECT_EQ(game.jugador->transform().position(), scene.StartOf(1));
  EXPECT_EQ(game.dataMultiplayerMine.get(), game.jugador->GetComponent<DataMultiplayer>());
  EXPECT_EQ(game.startGame, 0);
  EXPECT_TRUE(game.randomIndex == 0 || game.randomIndex == 1);
  // Single-player keeps no list of views, and the delayed re-broadcast does nothing.
  EXPECT_EQ(game.CantidadDeJugadores(), 0);
  // Runs past the delay of the re-broadcast. The count must stay at the single interstitial from
  // the start-up.
  ctx_.Advance(1.5f, kDt);
  EXPECT_EQ(ads_->interstitialsShown, 1);
}

TEST_F(SinglePlayer, AnUnknownCharacterIdSpawnsTheFirstTemplate) {
  engine::log::Capture log;
  MapScene scene(ctx_, {.playerId = "Nobody"});
  ASSERT_TRUE(scene.game->jugador);
  EXPECT_EQ(scene.game->jugador->name(), "Knight");
  EXPECT_TRUE(log.Contains("no character template named \"Nobody\""));
}

TEST_F(SinglePlayer, AMissingStartPlaceFallsBackToTheFirstOfThePack) {
  engine::log::Capture log;
  // No "start" place has id 9.
  MapScene scene(ctx_, {.configure = [](MapScene& s) { s.rising->points[0].idPoint = 9; }});
  EXPECT_EQ(scene.game->ourPointId, 9);
  ASSERT_TRUE(scene.game->jugador);
  EXPECT_EQ(scene.game->jugador->transform().position(), scene.StartOf(1));
  EXPECT_TRUE(log.Contains("has no point 9"));
}

TEST_F(SinglePlayer, WithoutPointsTheCharacterStillSpawns) {
  engine::log::Capture log;
  // The scene then has no ControlRising, so cr is null in the manager and the character ends up at
  // the origin.
  MapScene scene(ctx_, {.withPoints = false});
  ASSERT_TRUE(scene.game->jugador);
  EXPECT_EQ(scene.game->jugador->transform().position(), engine::Vec3(0));
  EXPECT_TRUE(log.Contains("no start points"));
}

TEST_F(SinglePlayer, RandomIndexFollowsTheClientSeed) {
  std::vector<int> seen;
  // Each seed gets a fresh context with its own advertising, so the draws do not affect one
  // another. The test does not fix which seed gives which value, only that both 0 and 1 turn up
  // among the eight.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    engine::Context other("c", seed);
    engine::ContextScope scope(other);
    engine::Platform::Of(other).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
    MapScene scene(other);
    seen.push_back(scene.game->randomIndex);
  }
  EXPECT_NE(std::count(seen.begin(), seen.end(), 0), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), 1), 0);
}

TEST_F(SinglePlayer, GetPlayerByNameAlwaysGivesTheLocalCharacter) {
  MapScene scene(ctx_);
  // The name plays no part offline: even an empty one returns the local character, whereas the
  // online look-up gives null for an unknown name.
  for (const char* name : {"", "unknow", "someone else"}) {
    EXPECT_EQ(scene.game->GetPlayerByName(name), &scene.game->jugador->transform()) << name;
  }
}

// ---- game modes ----

struct ModeObjects {
  Object* a;
  Object* b;
  Object* c;
};

class GameModes : public SinglePlayer {
 protected:
  ModeObjects Make() {
    ModeObjects o{ctx_.world().CreateObject("A"), ctx_.world().CreateObject("B"),
                  ctx_.world().CreateObject("C")};
    // A begins inactive and B and C active, so enabling shows on A and disabling on B.
    o.a->SetActive(false);
    return o;
  }
};

// The online record is skipped and the first offline one applies: A is enabled, then disabled
// again, and C is destroyed. B stays active only if both the online record and the second offline
// one are left out. The null entry in EnableObj must be passed over.
TEST_F(GameModes, OnlyTheFirstRecordOfTheGamesModeApplies) {
  ModeObjects o = Make();
  ObjGameMode online;
  online.ModoMultijugador = true;
  online.DisableObj = {&o.b->transform()};
  ObjGameMode first;
  first.EnableObj = {&o.a->transform(), nullptr};
  first.DisableObj = {&o.a->transform()};  // enable, then disable: ends inactive
  first.DestroyObj = {&o.c->transform()};
  ObjGameMode second;
  second.DisableObj = {&o.b->transform()};
  MapScene scene(ctx_, {.modes = {online, first, second}});
  // C is looked up only after a step, once its destruction has been carried out.
  ctx_.Step(kDt);
  EXPECT_FALSE(o.a->activeSelf());
  EXPECT_TRUE(o.b->activeSelf());
  EXPECT_EQ(ctx_.world().Find("C"), nullptr);
}

TEST_F(GameModes, EnableRunsBeforeDisable) {
  ModeObjects o = Make();
  ObjGameMode mode;
  // B is in both lists and must end inactive. The lists are filled in the opposite order here to
  // show that this order does not matter.
  mode.DisableObj = {&o.b->transform()};
  mode.EnableObj = {&o.a->transform(), &o.b->transform()};
  MapScene scene(ctx_, {.modes = {mode}});
  EXPECT_TRUE(o.a->activeSelf());
  EXPECT_FALSE(o.b->activeSelf());
}

TEST_F(GameModes, NoMatchingRecordAppliesNothing) {
  ModeObjects o = Make();
  ObjGameMode online;
  online.ModoMultijugador = true;
  online.EnableObj = {&o.a->transform()};
  MapScene scene(ctx_, {.modes = {online}});
  EXPECT_FALSE(o.a->activeSelf());
}

// ---- message lines ----

class ShowText : public SinglePlayer {
 protected:
  ShowText() : scene_(ctx_) {}
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (Object* child : scene_.papel->object().children()) {
      // A destroyed line can still be among the children, so only live ones count as shown.
      if (!child->alive()) continue;
      lines.push_back(child->GetComponent<engine::Text>()->text);
    }
    return lines;
  }
  MapScene scene_;
};

TEST_F(ShowText, ATimedLineGoesAfterItsTime) {
  // Starts with a live object in the reference, to show that a timed line clears what the caller
  // passed in and hands nothing back.
  Ref<Object> line(ctx_.world().CreateObject("stale"));
  scene_.game->ShowText(line, "hello", 2.0f, false);
  EXPECT_FALSE(line);
  ASSERT_EQ(Lines(), std::vector<std::string>{"hello"});
  Object* shown = scene_.papel->object().children()[0];
  EXPECT_EQ(shown->transform().localScale(), engine::Vec3(1));
  // At 1.9 seconds the line is still within its 2.0; the next 0.2 seconds bring it to 2.1, and it
  // has gone.
  ctx_.Advance(1.9f, 0.1f);
  EXPECT_EQ(Lines(), std::vector<std::string>{"hello"});
  ctx_.Advance(0.2f, 0.1f);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ShowText, AnUnlimitedLineStaysAndIsHandedBack) {
  Ref<Object> line;
  // With the last argument true the time of 1.0 is ignored, and the line outlives five seconds.
  // The caller gets the reference because removing the line is now up to the caller.
  scene_.game->ShowText(line, "stay", 1.0f, true);
  ASSERT_TRUE(line);
  ctx_.Advance(5.0f, 0.1f);
  EXPECT_EQ(Lines(), std::vector<std::string>{"stay"});
  ctx_.world().Destroy(line.get());
  ctx_.Step(kDt);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ShowText, TheSameMessageIsNeverShownTwiceAtOnce) {
  Ref<Object> first;
  scene_.game->ShowText(first, "twice", 1.0f, false);
  Ref<Object> second;
  // Refused although this call asks for an unlimited line and the one on screen is timed: only the
  // text is compared. The empty reference tells the caller that nothing was added.
  scene_.game->ShowText(second, "twice", 1.0f, true);
  EXPECT_FALSE(second);
  EXPECT_EQ(Lines(), std::vector<std::string>{"twice"});
  scene_.game->ShowText(second, "other", 1.0f, false);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"twice", "other"}));
  // Once the first has gone, the message may show again.
  ctx_.Advance(1.2f, 0.1f);
  // 1.2 seconds exceed the 1.0 of the first line, so its text is free again and this unlimited
  // call does fill the reference.
  scene_.game->ShowText(second, "twice", 1.0f, true);
  EXPECT_TRUE(second);
}

TEST_F(ShowText, AnEmptyMessageShowsNothing) {
  Ref<Object> line;
  scene_.game->ShowText(line, "", 1.0f, true);
  EXPECT_FALSE(line);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ShowText, OnlineOnlyOperationsDoNothingInSinglePlayer) {
  scene_.game->UpdateCustomProperties("G", 1);
  scene_.game->RoomStatus(true);
  scene_.game->UpdatePlayerProperties();
  // The one interstitial comes from the start-up; none of the three calls may add another.
  EXPECT_EQ(ads_->interstitialsShown, 1);
}

}  // namespace
}  // namespace cumbre::test
