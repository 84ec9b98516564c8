// The event hub: one live hub per client, events raised through it are journaled, listeners
// come and go while it runs, and scene-wired listeners fire.
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/SceneLoader.h"
#include "frame/ManageEvent.h"
#include "tests/frame/MapScene.h"

namespace cumbre {
namespace {

// Puts ctx_ in scope for the whole test, because ManageEvent::Hub() and Emit work on the current
// context. scope_ is declared after ctx_, so it is built after it and released before the context
// goes.
class Hub : public ::testing::Test {
 protected:
  Hub() : scope_(ctx_) { test::RegisterTypes(); }
  ManageEvent* MakeHub(const std::string& name) {
    return ctx_.world().CreateObject(name)->AddComponent<ManageEvent>();
  }
  engine::Context ctx_;
  engine::ContextScope scope_;
};

TEST_F(Hub, ASecondHubRemovesItselfAndTheFirstStays) {
  ManageEvent* first = MakeHub("First");
  engine::Object* second = ctx_.world().CreateObject("Second");
  second->AddComponent<ManageEvent>();
  // The checks come after a step, by which time the surplus component has to be gone. Only the
  // component goes: its object must stay alive with whatever else it carries.
  ctx_.Step(0.1f);
  EXPECT_EQ(ManageEvent::Hub(), first);
  EXPECT_EQ(second->GetComponent<ManageEvent>(), nullptr);
  EXPECT_TRUE(second->alive());
}

TEST_F(Hub, AHubOfAnUnloadedSceneGivesWayToTheNext) {
  MakeHub("Old");
  // Unloading must also clear the hub that Hub() returns. Otherwise "New" would count as a second
  // hub and remove itself, as in the test above.
  ctx_.world().DestroySceneObjects();
  ctx_.Step(0.1f);
  EXPECT_EQ(ManageEvent::Hub(), nullptr);
  ManageEvent::Emit(&ManageEvent::StartGame, "StartGame");  // no hub: nothing happens
  ManageEvent* next = MakeHub("New");
  EXPECT_EQ(ManageEvent::Hub(), next);
}

TEST_F(Hub, EachClientHasItsOwnHub) {
  ManageEvent* mine = MakeHub("Mine");
  engine::Context other("other");
  {
    // Inside this scope Hub() looks at the other context and finds none, although "Mine" is live.
    // When the scope ends, ctx_ is current again and must still have its own hub.
    engine::ContextScope scope(other);
    EXPECT_EQ(ManageEvent::Hub(), nullptr);
    other.world().CreateObject("Theirs")->AddComponent<ManageEvent>();
  }
  EXPECT_EQ(ManageEvent::Hub(), mine);
}

TEST_F(Hub, EmitRecordsTheEventAndHandsOverItsArguments) {
  ManageEvent* hub = MakeHub("Hub");
  std::vector<nlohmann::json> journal;
  ctx_.journal().SetSink([&](const nlohmann::json& r) {
    // Keeps hub events only, so that other kinds of journal records cannot upset the count of two
    // below.
    if (r["kind"] == "hub event") journal.push_back(r);
  });
  float damage = 0;
  engine::Vec3 direction{};
  hub->AttackPlayer.AddListener([&](float d, engine::Vec3 v) {
    damage = d;
    direction = v;
  });
  std::string mission;
  hub->MisionComplete.AddListener(
      [&](const std::string& a, const std::string& b) { mission = a + "/" + b; });
  ManageEvent::Emit(&ManageEvent::AttackPlayer, "AttackPlayer", 12.5f, engine::Vec3(0, 0, 1));
  ManageEvent::Emit(&ManageEvent::MisionComplete, "MisionComplete", std::string("m1"),
                    std::string("s2"));
  EXPECT_EQ(damage, 12.5f);
  EXPECT_EQ(direction, engine::Vec3(0, 0, 1));
  EXPECT_EQ(mission, "m1/s2");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0]["event"], "AttackPlayer");
  EXPECT_EQ(journal[1]["event"], "MisionComplete");
}

// A listener registered from activation to deactivation, as the game's components do.
class Listener : public engine::Component {
 public:
  void OnActivate() override {
    // Hub() can be null, for instance after the hub's scene was unloaded, so both hooks check it.
    // A listener activated before a hub exists is therefore never registered.
    if (ManageEvent* hub = ManageEvent::Hub()) hub->IsOnTrain.AddListener(this, &Listener::On);
  }
  void OnDeactivate() override {
    if (ManageEvent* hub = ManageEvent::Hub()) hub->IsOnTrain.RemoveListener(this, &Listener::On);
  }
  void On(bool value) { heard.push_back(value); }
  std::vector<bool> heard;
};

TEST_F(Hub, AnInactiveListenerHearsNothing) {
  MakeHub("Hub");
  // The hub is made first because registration happens on activation. The first event arrives as
  // true, the second falls while the object is inactive and is lost, and the third arrives as
  // false, which gives {true, false}.
  auto* listener = ctx_.world().CreateObject("L")->AddComponent<Listener>();
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", true);
  listener->object().SetActive(false);
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", false);
  listener->object().SetActive(true);
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", false);
  EXPECT_EQ(listener->heard, (std::vector<bool>{true, false}));
}

TEST_F(Hub, AListenerMayRemoveItselfWhileTheEventRuns) {
  ManageEvent* hub = MakeHub("Hub");
  int first = 0;
  int second = 0;
  // Declared ahead of the listener because the lambda captures it by reference. It is read when
  // the event fires, after AddListener has returned the real id.
  engine::ListenerId id = 0;
  id = hub->PlayerCounter.AddListener([&](int) {
    ++first;
    hub->PlayerCounter.RemoveListener(id);
  });
  hub->PlayerCounter.AddListener([&](int) { ++second; });
  // The first event reaches both listeners, even though the first one removes itself in the middle
  // of the run. The second event reaches only the other one, so the totals are 1 and 2.
  ManageEvent::Emit(&ManageEvent::PlayerCounter, "PlayerCounter", 1);
  ManageEvent::Emit(&ManageEvent::PlayerCounter, "PlayerCounter", 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(Hub, SceneWiredListenersFireWithTheEventsArgument) {
  // The entry marked dynamic passes on the event's own argument, here 3, while the other passes
  // its fixed arg of 99, since StartGame is raised without one. The hub names "probe" before that
  // object appears in the list, so targets must resolve whatever the order of the objects.
  const auto scene = nlohmann::json::parse(R"({"objects": [
    {"id": "hub", "name": "Hub", "components": [{"type": "ManageEvent", "fields": {
      "PlayerCounter": [{"target": "probe", "component": "HubProbe", "method": "Count",
                         "dynamic": true}],
      "StartGame": [{"target": "probe", "component": "HubProbe", "method": "Count", "arg": 99}]}}]},
    {"id": "probe", "name": "Probe", "components": [{"type": "HubProbe"}]}]})");
  engine::LoadScene(ctx_, scene, "hub.json");
  ManageEvent::Emit(&ManageEvent::PlayerCounter, "PlayerCounter", 3);
  ManageEvent::Emit(&ManageEvent::StartGame, "StartGame");
  EXPECT_EQ(ctx_.world().FindComponent<test::HubProbe>()->counts, (std::vector<int>{3, 99}));
}

}  // namespace
}  // namespace cumbre
