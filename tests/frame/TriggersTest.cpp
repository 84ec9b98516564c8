// Trigger volumes that fire enter and exit events by tag, and the counter that turns many
// enter and leave reports into one enter and one exit.
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "app/GameTypes.h"
#include "frame/TriggerInOutEvent.h"
#include "frame/TriggerManager.h"

namespace cumbre {
namespace {

// ---- TriggerManager ----

struct CountCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the suite and hold
  // only letters, digits and underscores.
  const char* name;
  // Passed to Status in order; a positive number reports an arrival and a negative one a
  // departure.
  std::vector<int> reports;
  std::string fired;  // one letter per event: E for Enter, X for Exit
  int finalAmount;
};

class Counting : public ::testing::TestWithParam<CountCase> {};

TEST_P(Counting, FiresOnTheFirstArrivalAndTheLastDeparture) {
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  auto* manager = ctx.world().CreateObject("M")->AddComponent<TriggerManager>();
  std::string fired;
  // Both listeners append to one string, so the comparison checks the order of the events as well
  // as their number.
  manager->Enter.AddListener([&] { fired += 'E'; });
  manager->Exit.AddListener([&] { fired += 'X'; });
  for (int amount : GetParam().reports) manager->Status(amount);
  EXPECT_EQ(fired, GetParam().fired);
  EXPECT_EQ(manager->actualAmount(), GetParam().finalAmount);
}

// In RepeatedLeaveAtZero the count goes 1, 0, 0, 1: the second leave still fires Exit although the
// count does not drop below zero, which gives "EXXE". In SaturatesAtOneHundred only the first of
// 150 arrivals fires, and the count stops at 100.
INSTANTIATE_TEST_SUITE_P(
    Reports, Counting,
    ::testing::Values(CountCase{"TwoInTwoOut", {1, 1, -1, -1}, "EX", 0},
                      CountCase{"InterleavedStaysOccupied", {1, 1, -1, 1, -1, -1}, "EX", 0},
                      CountCase{"LeaveWithoutEnter", {-1}, "X", 0},
                      CountCase{"RepeatedLeaveAtZero", {1, -1, -1, 1}, "EXXE", 1},
                      CountCase{"SaturatesAtOneHundred", std::vector<int>(150, 1), "E", 100}),
    [](const auto& info) { return info.param.name; });

// ---- TriggerInOutEvent ----

struct TagCase {
  const char* name;
  std::string tagId;
  // When this holds entries, tagId no longer decides: "Player" fails against {"Enemy", "Npc"} even
  // with tagId "Player".
  std::vector<std::string> multipleTag;
  std::string otherTag;
  bool counts;
};

class Tags : public ::testing::TestWithParam<TagCase> {};

TEST_P(Tags, DecideWhichCollidersCount) {
  TriggerInOutEvent trigger;
  trigger.tagId = GetParam().tagId;
  trigger.multipleTag = GetParam().multipleTag;
  EXPECT_EQ(trigger.Counts(GetParam().otherTag), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tags,
    ::testing::Values(TagCase{"TagIdMatches", "Player", {}, "Player", true},
                      TagCase{"TagIdDiffers", "Player", {}, "Enemy", false},
                      TagCase{"ListOverridesTagId", "Player", {"Enemy", "Npc"}, "Player", false},
                      TagCase{"ListMatches", "Player", {"Enemy", "Npc"}, "Npc", true},
                      TagCase{"NothingSetCountsNothing", "", {}, "Untagged", false}),
    [](const auto& info) { return info.param.name; });

// A trigger box at the origin and a kinematic body that moves through it.
class TriggerVolume : public ::testing::Test {
 protected:
  TriggerVolume() : scope_(ctx_) {
    engine::RegisterPhysicsTypes();
    RegisterGameTypes();
    engine::Object* zone = ctx_.world().CreateObject("Zone");
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    trigger_ = zone->AddComponent<TriggerInOutEvent>();
    trigger_->tagId = "Player";
    // The slots must exist before they are indexed: 0 is fired on entering, 1 on leaving.
    trigger_->eventos.resize(2);
    trigger_->eventos[0].AddListener([this] { fired_ += 'E'; });
    trigger_->eventos[1].AddListener([this] { fired_ += 'X'; });
    player_ = ctx_.world().CreateObject("Player");
    player_->SetTag("Player");
    player_->transform().SetPosition({5, 0, 0});
    player_->AddComponent<engine::BoxCollider>();
    player_->AddComponent<engine::Rigidbody>()->isKinematic = true;
  }
  // The body jumps straight to the new place; the 0.1 seconds that follow, in steps of 0.02, let
  // the physics notice the overlap or its end, so fired_ is up to date on return.
  void MoveTo(float x) {
    player_->transform().SetPosition({x, 0, 0});
    ctx_.Advance(0.1f, 0.02f);
  }
  // Declared before scope_, which is built from it and has to be destroyed first.
  engine::Context ctx_;
  engine::ContextScope scope_;
  TriggerInOutEvent* trigger_;
  engine::Object* player_;
  std::string fired_;
};

TEST_F(TriggerVolume, EnteringAndLeavingFireTheirEvents) {
  MoveTo(5);
  EXPECT_EQ(fired_, "");
  MoveTo(0);
  EXPECT_TRUE(trigger_->playerInside);
  MoveTo(5);
  EXPECT_FALSE(trigger_->playerInside);
  EXPECT_EQ(fired_, "EX");
}

TEST_F(TriggerVolume, IgnoredTriggersFollowTheInsideFlagSilently) {
  trigger_->IgnoreTrigger(true);
  MoveTo(0);
  EXPECT_TRUE(trigger_->playerInside);
  EXPECT_EQ(fired_, "");
  // Re-announcing the state and forcing an enter fire whatever `ignorar` says.
  trigger_->CheckTrigger();
  trigger_->ForceEnterTrigger();
  // Leaving while ignored adds no letter but clears playerInside, so the next CheckTrigger reports
  // the outside state. The letters come from the first check (E), the forced enter (E) and the
  // last check (X).
  MoveTo(5);
  trigger_->CheckTrigger();
  EXPECT_EQ(fired_, "EEX");
}

TEST_F(TriggerVolume, AnUncountedTagFiresNothing) {
  player_->SetTag("Enemy");
  MoveTo(0);
  MoveTo(5);
  EXPECT_EQ(fired_, "");
  EXPECT_FALSE(trigger_->playerInside);
}

TEST_F(TriggerVolume, MissingEventsFireNothing) {
  // Dropping slot 1 also drops its listener; both the departure and the later CheckTrigger then
  // have no exit event to fire.
  trigger_->eventos.resize(1);
  MoveTo(0);
  MoveTo(5);
  trigger_->CheckTrigger();
  EXPECT_EQ(fired_, "E");
}

}  // namespace
}  // namespace cumbre
