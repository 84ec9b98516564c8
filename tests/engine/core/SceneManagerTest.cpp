// The scene manager: the build list, loading by name and index, what survives a scene change,
// failed loads that keep the old scene, background loads held at 0.9, loads asked for by hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Trace.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"

namespace engine::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr float kSceneFrame = 1.0f / 60;
// Scene files create this component by name, so its notes show when the objects of each scene come
// and go, in one trace with the other hooks.
struct MgrProbe : Component {
  std::string label;
  std::string loadOnTick;  // a scene to load from this component's own frame tick

  void OnCreate() override {
    // The active scene's name is read while the hook runs, so the note tells whether the manager
    // had already switched scenes when the new objects woke.
    Note("create:" + label + " in " + SceneManager::Of(context()).activeScene().name);
  }
  void OnDestroy() override { Note("destroy:" + label); }
  void Tick() override {
    if (loadOnTick.empty()) return;
    SceneManager::Of(context()).LoadScene(loadOnTick);
    Note("after load:" + label);  // still alive: the load waits for the end of the frame
    // Cleared so that one request gives one load, should this component live to tick again.
    loadOnTick.clear();
  }
  // These are the field names a scene file may set. A value of the wrong type, as for label in the
  // broken scene, makes the whole load fail.
  static void Describe(TypeBuilder<MgrProbe>& t) {
    t.Field("label", &MgrProbe::label).Field("loadOnTick", &MgrProbe::loadOnTick);
  }
};

// Member order matters: the scope, world and scene manager are all taken from ctx, so ctx comes
// before them. The two record vectors come before ctx and so outlive it.
class SceneManagerTest : public ::testing::Test {
 protected:
  std::vector<std::string> notes;
  std::vector<nlohmann::json> loads;  // "scene loaded" journal records
  Context ctx{"scenes"};
  ContextScope scope{ctx};
  World& world = ctx.world();
  SceneManager& scenes = SceneManager::Of(ctx);

  void SetUp() override {
    Registry::Global().Register<MgrProbe>();
    AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
    // The order of these calls sets the build indices: Menu 0, Level 1, Broken 2, Missing 3. A
    // path is not checked for an existing file here, so Missing is accepted and fails only when
    // loaded.
    scenes.AddToBuildList("Menu", "tests/fixtures/scenes/menu.json");
    scenes.AddToBuildList("Level", "tests/fixtures/scenes/level.json");
    scenes.AddToBuildList("Broken", "tests/fixtures/scenes/broken_level.json");
    scenes.AddToBuildList("Missing", "tests/fixtures/scenes/missing.json");
    ctx.journal().SetSink([this](const nlohmann::json& record) {
      if (record["kind"] == "scene loaded") loads.push_back(record);
    });
    trace = &notes;
  }
  void TearDown() override {
    // Runs before the members are destroyed, so hooks that fire while ctx goes down write nothing,
    // and no later test is left with a pointer to this test's vector.
    trace = nullptr;
    ctx.journal().SetSink({});
  }
};

TEST_F(SceneManagerTest, LoadingAnotherSceneReplacesAllButPersistentObjects) {
  std::vector<std::string> loaded;
  scenes.sceneLoaded.AddListener([&](std::string name) { loaded.push_back(name); });
  Object* keeper = world.CreateObject("Keeper");
  Object* kept = world.CreateObject("KeptChild", keeper);
  scenes.MarkPersistent(kept);  // keeps the whole hierarchy from its root

  // Outside a frame a load takes effect before the call returns, so the checks can follow without
  // a step.
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  EXPECT_EQ(scenes.activeScene().name, "Menu");
  EXPECT_EQ(scenes.activeScene().buildIndex, 0);
  // A Ref tests false once its object is destroyed, which lets the checks after the second load
  // ask about the old objects without touching freed memory.
  Ref<Object> menu = world.Find("Menu");
  Ref<Object> button = world.Find("Button");
  Ref<MgrProbe> probe = menu->GetComponent<MgrProbe>();
  ASSERT_TRUE(menu && button && probe);

  ASSERT_TRUE(scenes.LoadScene(1));
  EXPECT_EQ(scenes.activeScene().name, "Level");
  EXPECT_EQ(scenes.activeScene().buildIndex, 1);
  EXPECT_FALSE(menu);
  EXPECT_FALSE(button);
  EXPECT_FALSE(probe);
  // The same pointers come back, so the persistent pair was kept in place and not rebuilt. Marking
  // the child was enough to keep its parent.
  EXPECT_EQ(world.Find("Keeper"), keeper);
  EXPECT_EQ(world.Find("KeptChild"), kept);
  EXPECT_NE(world.Find("Hero"), nullptr);
  // The old scene goes before the new one's hooks run, and they see the new scene as active.
  EXPECT_THAT(notes, ElementsAre("create:menu in Menu", "destroy:menu", "create:hero in Level"));
  EXPECT_THAT(loaded, ElementsAre("Menu", "Level"));
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["name"], "Level");
  EXPECT_EQ(loads[1]["index"], 1);
}

// Each case fails at a different point: a bad field value, a file that is not there, an unknown
// name, and an index beyond the last one, 3.
TEST_F(SceneManagerTest, AFailedLoadKeepsTheOldScene) {
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  notes.clear();
  struct Case {
    std::function<bool()> load;
    const char* message;
  };
  const Case cases[] = {
      {[&] { return scenes.LoadScene("Broken"); },
       "tests/fixtures/scenes/broken_level.json: object 'hero', component 'MgrProbe', field "
       "'label': expected a string"},
      {[&] { return scenes.LoadScene("Missing"); },
       "tests/fixtures/scenes/missing.json: no such file"},
      {[&] { return scenes.LoadScene("Nowhere"); }, "no scene named 'Nowhere' in the build list"},
      {[&] { return scenes.LoadScene(9); }, "no scene with build index 9 in the build list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(c.load());
    EXPECT_THAT(scenes.lastError(), HasSubstr(c.message));
    EXPECT_EQ(scenes.activeScene().name, "Menu");
    EXPECT_NE(world.Find("Menu"), nullptr);
  }
  // Neither scene's hooks ran: the menu was not destroyed and then restored, and the broken
  // scene's hero was never announced as created.
  EXPECT_THAT(notes, ElementsAre());
  // The one record is from the Menu load at the top; failures add none.
  EXPECT_EQ(loads.size(), 1u);
}

TEST_F(SceneManagerTest, ABackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  Ref<Object> menu = world.Find("Menu");
  auto op = scenes.LoadSceneAsync("Level");
  // Set before the first step, because a load that is free to activate could replace the menu as
  // soon as it is ready.
  op->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(op->progress(), 0);
  EXPECT_FALSE(op->isDone());
  // One step brings the load from 0 to 0.9, and the further steps leave it there with the old
  // scene still running.
  for (int frame = 0; frame < 5; ++frame) {
    ctx.Step(kSceneFrame);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(menu);
    EXPECT_EQ(scenes.activeScene().name, "Menu");
  }
  op->allowSceneActivation = true;
  // The held load needs just one more step after permission to swap the scenes and finish.
  ctx.Step(kSceneFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_FALSE(menu);
  EXPECT_EQ(scenes.activeScene().name, "Level");
  EXPECT_EQ(op->buildIndex(), 1);
  EXPECT_NE(world.Find("Hero"), nullptr);
}

TEST_F(SceneManagerTest, BackgroundLoadsThatCannotLoadEndFailedAndKeepTheOldScene) {
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  struct Case {
    const char* scene;
    // Number of steps until the operation reports done. An unknown name fails inside the call
    // itself (0), a missing file in the first step (1), a bad field in the second (2).
    int framesToDone;
    const char* message;
  };
  const Case cases[] = {
      {"Nowhere", 0, "no scene named 'Nowhere'"},
      {"Missing", 1, "missing.json: no such file"},
      {"Broken", 2, "broken_level.json: object 'hero', component 'MgrProbe', field 'label'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    auto op = scenes.LoadSceneAsync(c.scene);
    // Checking before each step proves the failure comes no earlier than the given count, and the
    // checks after the loop that it comes no later.
    for (int frame = 0; frame < c.framesToDone; ++frame) {
      EXPECT_FALSE(op->isDone());
      ctx.Step(kSceneFrame);
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_THAT(op->error(), HasSubstr(c.message));
    EXPECT_EQ(scenes.activeScene().name, "Menu");
    EXPECT_NE(world.Find("Menu"), nullptr);
  }
}

TEST_F(SceneManagerTest, ALoadAskedForByAHookHappensAtTheEndOfTheFrame) {
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  Ref<MgrProbe> probe = world.Find("Menu")->GetComponent<MgrProbe>();
  probe->loadOnTick = "Level";
  // Drops the note from creating the menu, so the list below holds only what the one step causes.
  notes.clear();
  ctx.Step(kSceneFrame);
  EXPECT_THAT(notes, ElementsAre("after load:menu", "destroy:menu", "create:hero in Level"));
  EXPECT_FALSE(probe);
  EXPECT_EQ(scenes.activeScene().name, "Level");
}

// A system that runs before the scene manager's turn in the frame (installed before it, as the
// event system is) and asks for a load there, as a button's click does.
struct LoadAtFrameStart : System {
  explicit LoadAtFrameStart(Context& context) : context(context) {}
  // Does nothing until a test names a scene, and clears the name after asking, so later frames do
  // not load again.
  void BeginFrame(float) override {
    if (scene.empty()) return;
    SceneManager::Of(context).LoadScene(scene);
    Note("after load:early");
    scene.clear();
  }
  Context& context;
  std::string scene;
};

TEST(SceneManagerFrame, ALoadAskedForBeforeTheSceneManagersTurnWaitsForTheEndOfTheFrame) {
  std::vector<std::string> notes;
  trace = &notes;
  Registry::Global().Register<MgrProbe>();
  Context ctx{"early"};
  ContextScope scope(ctx);
  // Installed before the first SceneManager::Of call, since that order gives this system the
  // earlier turn in the frame. Swapping the two would no longer test an early request.
  auto& early = ctx.Install<LoadAtFrameStart>(ctx);
  AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
  SceneManager& scenes = SceneManager::Of(ctx);
  scenes.AddToBuildList("Menu", "tests/fixtures/scenes/menu.json");
  scenes.AddToBuildList("Level", "tests/fixtures/scenes/level.json");
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  early.scene = "Level";
  notes.clear();
  ctx.Step(kSceneFrame);
  EXPECT_THAT(notes, ElementsAre("after load:early", "destroy:menu", "create:hero in Level"));
  EXPECT_EQ(scenes.activeScene().name, "Level");
  // ctx is still alive here and is destroyed before notes, so the hero's destroy hook finds no
  // trace to write to.
  trace = nullptr;
}

TEST_F(SceneManagerTest, TheBuildListRejectsRepeatedNamesAndPathsOutsideTheBaseFolder) {
  EXPECT_THROW(scenes.AddToBuildList("Menu", "tests/fixtures/scenes/level.json"), SceneError);
  EXPECT_THROW(scenes.AddToBuildList("Up", "../level.json"), SceneError);
  EXPECT_THROW(scenes.AddToBuildList("", "tests/fixtures/scenes/level.json"), SceneError);
  // The rejected calls left the list as it was: Level keeps index 1, a refused name is looked up
  // as -1, and the four entries from SetUp remain.
  EXPECT_EQ(scenes.BuildIndexOf("Level"), 1);
  EXPECT_EQ(scenes.BuildIndexOf("Up"), -1);
  EXPECT_EQ(scenes.buildList().size(), 4u);
}

}  // namespace
}  // namespace engine::tests
