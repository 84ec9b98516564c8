// The choice of monster variant: the player's own choice in single-player, the room's on every
// client online, the first variant of an id, and the removal of the chosen variant's objects.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "creatures/ManageAI.h"
#include "frame/PropertyKeys.h"
#include "frame/SaveLoad.h"
#include "tests/creatures/MonsterScene.h"
#include "tests/support/ThreeClientRoom.h"

namespace cumbre::test {
namespace {

// Which of the arena's variant objects are active, and which are still there.
struct Variants {
  bool wolf, bear, bearTwin, wolfCage, bearCage;
  bool operator==(const Variants&) const = default;
};

Variants Look(engine::World& world) {
  // A missing object reads as inactive, so a variant that was removed and one that is only
  // switched off give the same false.
  auto active = [&](const char* name) {
    const engine::Object* o = world.Find(name);
    return o && o->activeSelf();
  };
  // Cages are judged by existence alone, so a false here means the object was removed from the
  // world, not hidden.
  auto present = [&](const char* name) { return world.Find(name) != nullptr; };
  return {active("Wolf"), active("Bear"), active("BearTwin"), present("WolfCage"),
          present("BearCage")};
}

// Writes the player's pick through the static save, so the right context must be in scope at the
// call. With no value nothing is written and the save has no choice for the id to come from.
void Choose(std::optional<int> enemy) {
  SaveLoad* save = SaveLoad::Save.get().get();
  if (enemy) save->SetObject("enemies", "enemy", TypeData::Hashtable, *enemy, "ENE");
}

constexpr float kStep = 1.0f / 60;

class ManageAITest : public ::testing::Test {};

TEST_F(ManageAITest, TheChosenVariantIsSwitchedOn) {
  struct Case {
    const char* what;
    std::optional<int> choice;
    int enemigoId;
    // "SetEnemy" with or without removal, or "SetActiveEnemy".
    std::string method;
    bool destroy;
    Variants after;
  };
  // Bear and BearTwin share id 2, so choosing 2 must light Bear alone. A choice of 9 matches
  // nothing, and then nothing is removed even with removal asked for. The last row keeps 2 in the
  // save while the game manager holds 7: no variant lights up, so SetActiveEnemy does not fall
  // back on the save.
  const Case cases[] = {
      {"the wolf, its cage removed", 1, 0, "SetEnemy", true, {true, false, false, false, true}},
      {"the first bear only", 2, 0, "SetEnemy", true, {false, true, false, true, false}},
      {"nothing removed without removal",
       2,
       0,
       "SetEnemy",
       false,
       {false, true, false, true, true}},
      {"no variant of that id", 9, 0, "SetEnemy", true, {false, false, false, true, true}},
      {"no choice at all", std::nullopt, 0, "SetEnemy", true, {false, false, false, true, true}},
      {"the game manager's id",
       std::nullopt,
       1,
       "SetActiveEnemy",
       false,
       {true, false, false, true, true}},
      {"the game manager's id, none such",
       2,
       7,
       "SetActiveEnemy",
       false,
       {false, false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own context and scene, because a cage removed in one case would be
    // missing in the next.
    engine::Context fresh("client", 1);
    engine::ContextScope scope(fresh);
    MonsterWatch w;
    ReadyForArena(fresh, w);
    engine::SceneManager::Of(fresh).AddToBuildList("Course", kMonsterScene);
    ASSERT_TRUE(engine::SceneManager::Of(fresh).LoadScene("Course"));
    Choose(c.choice);
    ManageGame::mg.get()->EnemigoID = c.enemigoId;
    auto* ai = fresh.world().FindComponent<ManageAI>();
    ASSERT_NE(ai, nullptr);
    if (c.method == "SetEnemy") {
      ai->SetEnemy(c.destroy);
    } else {
      ai->SetActiveEnemy();
    }
    fresh.Step(kStep);
    EXPECT_EQ(Look(fresh.world()), c.after);
    // The sink holds a reference to `w`, which is destroyed before `fresh`; it is cleared so that
    // no late record reaches a dead watch.
    fresh.journal().SetSink({});
  }
}

using SelectionClient = RecordingClient<MonsterWatch>;

class ManageAIOnlineTest : public OnlineCourseRoom<SelectionClient> {
 protected:
  ManageAIOnlineTest() : OnlineCourseRoom(29, kMonsterScene) {}
};

TEST_F(ManageAIOnlineTest, EveryClientSwitchesOnTheRoomsChoice) {
  // Each player chose a monster of their own; the room's is the one every client shows.
  const std::optional<int> choices[] = {2, 1, std::nullopt};
  std::vector<SelectionClient*> clients;
  for (int i = 0; i < 3; ++i) {
    // The names come out as P0100, P0200 and P0300.
    clients.push_back(&Join("P0" + std::to_string(i + 1) + "00",
                            [&](SelectionClient& c) { ReadyForArena(*c.ctx, c.watch); }));
  }
  // The room's choice is set before the course loads. It differs from what the second and third
  // clients have in their saves: going by its own save, the second would show the wolf and the
  // third nothing.
  clients[0]->room->SetRoomProperties({{std::string(keys::kEnemy), engine::Value(int32_t{2})}});
  LoadCourse(*clients[0]);
  for (size_t i = 0; i < clients.size(); ++i) {
    // Choose and the scene's components work on the context in scope, so each client's part runs
    // inside its own.
    engine::ContextScope scope(*clients[i]->ctx);
    Choose(choices[i]);
    clients[i]->ctx->world().FindComponent<ManageAI>()->SetEnemy(true);
  }
  Run(100);
  for (SelectionClient* c : clients) {
    SCOPED_TRACE(c->nickname());
    engine::ContextScope scope(*c->ctx);
    // The same outcome as choice 2 with removal in single-player: the first bear on, its cage
    // gone, the wolf's cage left.
    EXPECT_EQ(Look(c->ctx->world()), (Variants{false, true, false, true, false}));
  }
}

}  // namespace
}  // namespace cumbre::test
