// The loading screens on real background loads of the fixture chain: the table look-up with
// its fallback to the menu, the bar that follows the load and holds at 0.9 until a tap lets the
// map activate, the first loading screen's fixed duration and its advertisement, and the scene
// buttons.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Rounding.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/Eventos.h"
#include "menus/LoadAsync.h"
#include "menus/LoadMenu.h"
#include "menus/LoadScene.h"
#include "menus/Menu.h"
#include "tests/menus/MenusFixture.h"
#include "tests/support/OnlineRoom.h"

namespace cumbre::test {
namespace {

// Rounds half away from zero and puts no space before the sign, so a share of 0.125 reads "13%".
// The loaders' opening text, "0 %", has a space, so the tests compare it as a literal.
std::string Percent(float share) {
  return fmt::format("{}%", static_cast<int>(engine::RoundHalfAwayFromZero(share * 100)));
}

// BuildLoader must run before the other helpers, which dereference loader. Its listeners feed
// starts and ends, the counts of StartLoading and EndLoading events that the cases check.
class Loading : public MenusFixture {
 protected:
  // The "Load" screen built in code: the loader, its panel, the prompt with its fade animator,
  // the bar and the percentage. EndLoading lets the scene activate, as the scene wires it.
  LoadAsync* BuildLoader(std::vector<LevelID> table, int chosenId, bool autoLoad = true) {
    save->SceneToLoadIndex = chosenId;
    engine::World& world = ctx.world();
    engine::Object* root = world.CreateObject("Loader");
    // The root stays inactive until the fields, widgets and listeners are in place. The loader's
    // opening code runs inside SetActive(true) at the end, without a step, and has to find them
    // set.
    root->SetActive(false);
    loader = root->AddComponent<LoadAsync>();
    loader->SceneToLoad = std::move(table);
    loader->autoLoad = autoLoad;
    engine::Object* panel = world.CreateObject("Panel");
    panel->SetActive(false);
    loader->loadingPanel = &panel->transform();
    engine::Object* skip = world.CreateObject("Skip");
    fade = skip->AddComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "SkipFade";
    // One bool parameter and one state without transitions are enough here: the cases read the
    // flag back with GetBool and play no fade.
    controller->parameters = {{LoadAsync::kApagar, engine::ParameterType::Bool}};
    engine::StateDef shown;
    shown.name = "Shown";
    engine::LayerDef base;
    base.name = "Base";
    base.states = {shown};
    controller->layers = {base};
    fade->SetController(controller);
    loader->skipText = &skip->transform();
    loader->loadingBar = Ui<engine::Image>("Bar");
    loader->porcentage = Ui<engine::Text>("Percent");
    loader->StartLoading.AddListener([this] { ++starts; });
    // Counting alone would leave the loaded scene held. The ActivarEscena call is what lets it
    // open, on the step after the event.
    loader->EndLoading.AddListener([this] {
      ++ends;
      loader->ActivarEscena();
    });
    root->SetActive(true);
    return loader;
  }
  bool PromptShown() const { return loader->skipText->object().activeSelf(); }
  // Takes two frames: EndLoading fires in the one where the finger goes down, and the scene opens
  // in the next. Releasing the finger lets a later Tap count as a new touch.
  void Tap() {
    script.TouchBegin(0, {100, 100});
    ctx.Step(kDt);
    script.TouchEnd(0);
    ctx.Step(kDt);
  }
  // Frames until the prompt shows, checking the bar against its formula on every one.
  void LoadUntilPrompt() {
    // The limit of 600 frames turns a load that never gets ready into a failure of the last assert
    // instead of an endless loop. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    for (int frame = 0; frame < 600 && !PromptShown(); ++frame) {
      const float before = loader->bar();
      ctx.Step(kDt);
      // The formula holds only while the routine moves the bar, so frames in which it is not
      // running are passed over.
      if (!loader->IsRoutineRunning("Carga")) continue;
      // The bar covers a fixed part of the remaining distance each frame. From 0.5 towards a
      // progress of 1, with kDt * suavizarCarga at 0.1, it moves to 0.55. The clamp to 1 makes a
      // long frame land on the progress and not beyond it.
      const float expected = before + (loader->progress() - before) *
                                          std::clamp(kDt * loader->suavizarCarga, 0.0f, 1.0f);
      ASSERT_NEAR(loader->bar(), expected, 1e-5f) << "frame " << frame;
      ASSERT_EQ(loader->porcentage->text, Percent(expected));
      ASSERT_FLOAT_EQ(loader->loadingBar->fillAmount(), std::min(expected, 1.0f));
      // Both conditions count: the load must be ready and the bar must have caught up. The bar
      // only creeps towards 1, hence the threshold of 0.99; at 0.992 the prompt is already up
      // while the text still says "99%".
      ASSERT_EQ(PromptShown(), loader->bar() > 0.99f && loader->progress() >= 1) << frame;
    }
    ASSERT_TRUE(PromptShown());
  }

  LoadAsync* loader = nullptr;
  engine::Animator* fade = nullptr;
  int starts = 0;
  int ends = 0;
};

// Id 2 appears twice to show that the first entry wins. Ids 4 and 6 name scenes that fail to load,
// id 0 is the menu used as the fallback, and id 9, used by other cases, is deliberately absent.
const std::vector<LevelID> kTable{
    {0, "Menu"}, {2, "Course"}, {2, "Other"}, {4, "Broken"}, {6, "Missing"}};

TEST_F(Loading, OpeningResetsTimeSoundBarAndPrompt) {
  // Time scale, volume and pause start away from their expected values, so the reset can be seen.
  // With autoLoad off and no step taken, the changes checked below come from the activation alone.
  ctx.clock().SetTimeScale(0);
  engine::AudioListener::SetVolume(0.2f);
  engine::AudioListener::SetPause(true);
  BuildLoader(kTable, 2, false);
  EXPECT_EQ(ctx.clock().timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::Volume(), 1);
  EXPECT_FALSE(engine::AudioListener::Paused());
  EXPECT_EQ(loader->loadingBar->fillAmount(), 0);
  EXPECT_EQ(loader->porcentage->text, "0 %");
  EXPECT_FALSE(PromptShown());
}

TEST_F(Loading, TheFirstEntryOfTheChosenIdIsLoadedAndHeldUntilATap) {
  BuildLoader(kTable, 2);
  ctx.Step(kDt);
  EXPECT_EQ(loader->levelToLoad(), "Course");
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(loader->loadingPanel->object().activeSelf());
  LoadUntilPrompt();
  // Ready and held: the engine reports 0.9 and the old scene stays, however long it waits.
  ctx.Advance(10, kDt);
  EXPECT_EQ(loader->progress(), 1);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(ActiveScene(), "");
  EXPECT_EQ(ctx.world().Find("CourseGround"), nullptr);
  EXPECT_EQ(ads.interstitials, 0);

  // The finger stays down on purpose. The event, the advertisement and the fade flag belong to the
  // frame of the touch, the scene change to the next one, and the held finger must not raise ends
  // to 2.
  script.TouchBegin(0, {100, 100});
  ctx.Step(kDt);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ads.interstitials, 1);
  EXPECT_TRUE(fade->GetBool(LoadAsync::kApagar));
  ctx.Step(kDt);
  EXPECT_EQ(ActiveScene(), "Course");
  EXPECT_NE(ctx.world().Find("CourseGround"), nullptr);
  EXPECT_EQ(ends, 1);
}

TEST_F(Loading, ATapBeforeTheLoadIsReadyDoesNothing) {
  BuildLoader(kTable, 2);
  ctx.Step(kDt);
  // This tap comes while the load is still running and must not be remembered: a second later the
  // old scene is still there, and a new tap is needed after the prompt.
  Tap();
  EXPECT_EQ(ends, 0);
  ctx.Advance(1, kDt);
  EXPECT_EQ(ActiveScene(), "");
  LoadUntilPrompt();
  Tap();
  EXPECT_EQ(ends, 1);
  Tap();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ActiveScene(), "Course");
}

TEST_F(Loading, AnIdOrSceneThatCannotBeLoadedFallsBackToTheMenu) {
  struct Case {
    int id;
    const char* message;
  };
  const Case cases[] = {
      {9, "no scene with id 9 in the table; the menu 'Menu' loads instead"},
      {4, "scene 'Broken' cannot be loaded"},
      {6, "scene 'Missing' cannot be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Each case gets its own context, and the scope makes it the current one, so scenes, input and
    // records of one fallback cannot reach the next or the fixture's.
    engine::Context client{"fallback"};
    engine::ContextScope clientScope(client);
    // A fresh client per case, with the same build list and records.
    engine::AssetRegistry::Of(client).SetBaseFolder(CUMBRE_SOURCE_DIR);
    for (const engine::BuildListEntry& entry : scenes.buildList()) {
      engine::SceneManager::Of(client).AddToBuildList(entry.name, entry.file);
    }
    engine::ScriptedInput& input = engine::Input::Of(client).UseScripted();
    client.world().CreateObject("Save")->AddComponent<SaveLoad>()->SceneToLoadIndex = c.id;
    engine::log::Capture log;
    // The loader is added to an active object, so its fields are filled in after it opened; that
    // is early enough, as the load starts with the first frame. It gets no panel, bar, text or
    // prompt and must work without them.
    auto* fallback = client.world().CreateObject("Loader")->AddComponent<LoadAsync>();
    fallback->SceneToLoad = kTable;
    fallback->autoLoad = true;
    fallback->EndLoading.AddListener([&] { fallback->ActivarEscena(); });
    client.Advance(5, kDt);
    EXPECT_TRUE(log.Contains(c.message));
    EXPECT_EQ(fallback->levelToLoad(), "Menu");
    input.TouchBegin(0, {1, 1});
    client.Step(kDt);
    client.Step(kDt);
    EXPECT_EQ(engine::SceneManager::Of(client).activeScene().name, "Menu");
  }
}

TEST_F(Loading, WithoutTheIdNorAMenuNothingLoads) {
  engine::log::Capture log;
  // The table holds neither id 9 nor id 0, so the fallback has no target either: the level name
  // stays empty and no routine is left running.
  BuildLoader({{2, "Course"}}, 9);
  ctx.Advance(2, kDt);
  EXPECT_TRUE(log.Contains("no scene with id 9 in the table, nor a menu (id 0); nothing loads"));
  EXPECT_EQ(loader->levelToLoad(), "");
  EXPECT_FALSE(loader->IsRoutineRunning("Carga"));
  loader->ActivarEscena();  // nothing to activate
  EXPECT_EQ(ActiveScene(), "");
}

TEST_F(Loading, StartingTwiceOrActivatingEarlyIsHarmless) {
  BuildLoader(kTable, 2, false);
  ctx.Step(kDt);
  loader->ActivarEscena();  // before any load: nothing
  EXPECT_FALSE(loader->loadingPanel->object().activeSelf());
  // Two calls before the first frame and a third during the load. A second routine would move the
  // bar twice per frame, and the formula check in LoadUntilPrompt would fail.
  loader->StartLoadScene();
  loader->StartLoadScene();
  ctx.Step(kDt);
  loader->StartLoadScene();
  LoadUntilPrompt();
  // An early activation (a listener of the scene, say) lets the held load finish at once.
  loader->ActivarEscena();
  ctx.Step(kDt);
  EXPECT_EQ(ActiveScene(), "Course");
}

TEST_F(Loading, PlayingAloneGoesThroughTheLoadingSceneToTheChosenMap) {
  engine::Object* root = ctx.world().CreateObject("Menu");
  Menu* menu = root->AddComponent<Menu>();
  // Starts as true so that PlayAlone is seen to clear it. The loading scene is active as soon as
  // PlayAlone returns, without a step.
  SaveLoad::multijugador = true;
  menu->PlayAlone(2);
  EXPECT_FALSE(SaveLoad::multijugador.get());
  EXPECT_EQ(save->SceneToLoadIndex, 2);
  EXPECT_EQ(ActiveScene(), "Load");
  for (int frame = 0; frame < 300; ++frame) ctx.Step(kDt);
  EXPECT_EQ(ActiveScene(), "Load");
  Tap();
  EXPECT_EQ(ActiveScene(), "Course");
  // Compares the object itself and not its values: the same settings object must have survived
  // both scene changes, since the loader takes the chosen id from it.
  EXPECT_EQ(SaveLoad::Save.get().get(), save);  // the settings came along

  // Back to the menu: id 0, through the loading scene again.
  auto* buttons = ctx.world().CreateObject("Buttons")->AddComponent<LoadScene>();
  buttons->BackToMenu();
  EXPECT_EQ(save->SceneToLoadIndex, 0);
  EXPECT_EQ(ActiveScene(), "Load");
  ctx.Advance(5, kDt);
  Tap();
  EXPECT_EQ(ActiveScene(), "Menu");
}

TEST_F(Loading, AButtonsBackgroundLoadWaitsForActivation) {
  auto* buttons = ctx.world().CreateObject("Buttons")->AddComponent<LoadScene>();
  buttons->ActivarEscena();  // before any load: nothing
  buttons->Load("Other");
  ctx.Advance(3, kDt);
  EXPECT_EQ(ActiveScene(), "");
  buttons->ActivarEscena();
  ctx.Step(kDt);
  EXPECT_EQ(ActiveScene(), "Other");
}

// ---- the first loading screen ----

class FirstLoading : public MenusFixture {
 protected:
  LoadMenu* Build(float duracion, bool withEnd = true) {
    engine::Object* root = ctx.world().CreateObject("First");
    root->SetActive(false);
    first = root->AddComponent<LoadMenu>();
    first->Scene = "Menu";
    first->duracion = duracion;
    first->loadingBar = Ui<engine::Image>("Bar");
    first->porcentage = Ui<engine::Text>("Percent");
    // The end event stands in for the scene's wiring: its single entry counts the run and
    // activates the menu. It is persistent, like the widgets below, so it outlives the scene
    // change that it starts.
    if (withEnd) {
      auto* end = ctx.world().CreateObject("End")->AddComponent<Eventos>();
      end->eventos.emplace_back();
      end->eventos.back().evento.AddListener([this] {
        ++endRuns;
        first->ActivarEscena();
      });
      first->end = end;
      scenes.MarkPersistent(&end->object());
    }
    // Kept across the load so the cases can read the screen after the menu opened.
    for (engine::Object* o : {root, &first->loadingBar->object(), &first->porcentage->object()}) {
      scenes.MarkPersistent(o);
    }
    root->SetActive(true);
    return first;
  }
  // Steps until the menu is active; the game time it took.
  float TimeToMenu(float dt = kDt) {
    // Returns the clock's total time and not the time spent in this loop, so frames stepped before
    // the call count too. The frame limit ends a screen that never opens the menu.
    for (int frame = 0; frame < 3000 && ActiveScene() != "Menu"; ++frame) ctx.Step(dt);
    return ctx.clock().time();
  }

  LoadMenu* first = nullptr;
  int endRuns = 0;
};

TEST_F(FirstLoading, WithoutAnAdvertisementTheMenuOpensAfterHalfASecondAndTheDuration) {
  ads.appOpenReady = false;
  Build(2);
  EXPECT_EQ(first->porcentage->text, "0 %");
  // Half a second of waiting plus 1 s of the 2 s duration makes 50%. The whole screen therefore
  // takes 0.5 + 2 = 2.5 s, and the upper limit below leaves three frames for the scene change.
  ctx.Advance(1.5f, kDt);
  EXPECT_EQ(first->porcentage->text, "50%");
  const float opened = TimeToMenu();
  EXPECT_GE(opened, 2.5f);
  EXPECT_LE(opened, 2.5f + 3 * kDt);
  EXPECT_EQ(ads.appOpenQuestions, 1);
  EXPECT_EQ(ads.appOpens, 0);
  EXPECT_EQ(endRuns, 0);
  EXPECT_EQ(first->porcentage->text, "100%");
}

TEST_F(FirstLoading, AnAdvertisementIsAskedForOnceJustAfterATenthAndEndsTheScreen) {
  ads.appOpenReady = true;
  // The start value of -1 makes the lower bound below fail if the question is never asked.
  float askedAt = -1;
  ads.onAsked = [&] { askedAt = first->progress(); };
  Build(2);
  const float opened = TimeToMenu();
  EXPECT_EQ(ads.appOpenQuestions, 1);
  EXPECT_EQ(ads.appOpens, 1);
  EXPECT_TRUE(first->advertisementShown());
  EXPECT_GT(askedAt, 0.1f);
  // With a duration of 2 a frame adds kDt / 2 to the progress, so the first value above 0.1
  // exceeds it by no more than that; 1e-4 covers float rounding.
  EXPECT_LE(askedAt, 0.1f + kDt / 2 + 1e-4f);
  EXPECT_EQ(endRuns, 1);
  // Half a second of waiting and a tenth of 2 s come to about 0.7 s, against 2.5 s for the full
  // duration.
  EXPECT_LT(opened, 1.0f);
}

TEST_F(FirstLoading, ALongFrameNeverShowsMoreThanAFullBar) {
  Build(1);
  // In steps of 0.3 against a duration of 1, a plain sum would go from 0.9 to 1.2 and show 120%.
  TimeToMenu(0.3f);
  EXPECT_EQ(first->porcentage->text, "100%");
  EXPECT_FLOAT_EQ(first->loadingBar->fillAmount(), 1);
}

}  // namespace
}  // namespace cumbre::test

namespace cumbre::test {
namespace {

TEST(SceneButtons, DisconnectLeavesTheRoomServiceOnlyInAnOnlineGame) {
  OnlineRoom<OnlineClient> room(7);
  OnlineClient& client = room.Connect("Ana", [](OnlineClient&) {});
  // The static SaveLoad values belong to the current context, so this client's must be current
  // before multijugador is set.
  engine::ContextScope scope(*client.ctx);
  RegisterGameTypes();
  auto* buttons = client.ctx->world().CreateObject("Buttons")->AddComponent<LoadScene>();
  SaveLoad::multijugador = false;
  buttons->Disconned();
  // Running the room on after the offline call gives a wrongly sent disconnection time to show
  // before the check.
  room.Run(200);
  EXPECT_TRUE(client.room->IsConnected());
  SaveLoad::multijugador = true;
  buttons->Disconned();
  EXPECT_TRUE(room.RunUntil([&] { return !client.room->IsConnected(); }));
}

}  // namespace
}  // namespace cumbre::test
