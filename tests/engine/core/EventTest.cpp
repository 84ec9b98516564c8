/*
 * Checks the order in which an Event calls its listeners, and which of them it calls. Door appends
 * a string for each call it receives, so the tests compare whole call sequences. Runtime listeners
 * are added as functions or as a component with a method, while persistent calls name their
 * object, type and method and find the method through the Registry. SendMessage reaches the same
 * described methods without an Event.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

using ::testing::ElementsAre;

namespace engine {
namespace {

struct Door : Component {
  std::vector<std::string> calls;
  void Open() { calls.push_back("open"); }
  void Lift(float height) { calls.push_back("lift " + std::to_string(static_cast<int>(height))); }
  void OnCount(int n) { calls.push_back("count " + std::to_string(n)); }
  static void Describe(TypeBuilder<Door>& t) {
    t.Method("Open", &Door::Open).Method("Lift", &Door::Lift);
  }
};

class EventTest : public ::testing::Test {
 protected:
  // SetUp runs before each test, so when the tests share a process the same type and name are
  // registered repeatedly, and Register has to accept that.
  void SetUp() override { Registry::Global().Register<Door>("EventTestDoor"); }
  Context ctx{"test"};
  ContextScope scope{ctx};
};

TEST_F(EventTest, ListenersAddedOrRemovedDuringInvokeDoNotDisturbIt) {
  Event<int> e;
  std::vector<std::string> calls;
  // The id is declared before the first listener because that lambda captures it by reference; its
  // real value is only known once the second listener has been added.
  ListenerId second = 0;
  e.AddListener([&](int n) {
    calls.push_back("first " + std::to_string(n));
    e.RemoveListener(second);
    e.AddListener([&](int m) { calls.push_back("added " + std::to_string(m)); });
  });
  second = e.AddListener([&](int n) { calls.push_back("second " + std::to_string(n)); });
  e.Invoke(1);
  // Invoke works on the listeners present when it began: the second still runs though the first
  // has just removed it, and the one just added waits for the next round.
  EXPECT_THAT(calls, ElementsAre("first 1", "second 1"));
  calls.clear();
  e.Invoke(2);
  // The second round also removes an id that is already gone, which has to be harmless, and adds
  // another listener that does not run yet; "added 2" comes from the first round's.
  EXPECT_THAT(calls, ElementsAre("first 2", "added 2"));
}

TEST_F(EventTest, OwnerKeyedListenersAreRemovedByPairAndSkippedOnceDestroyed) {
  Event<int> e;
  Object* o = ctx.world().CreateObject("Door");
  Door* door = o->AddComponent<Door>();
  e.AddListener(door, &Door::OnCount);
  e.Invoke(3);
  e.RemoveListener(door, &Door::OnCount);
  e.Invoke(4);
  EXPECT_THAT(door->calls, ElementsAre("count 3"));
  e.AddListener(door, &Door::OnCount);
  ctx.world().DestroyImmediate(o);
  e.Invoke(5);  // must not touch the destroyed component
  // The listener of a destroyed owner is skipped but stays in the list, so it still counts.
  EXPECT_EQ(e.listenerCount(), 1u);
}

TEST_F(EventTest, PersistentCallsUseTheirConstantOrTheEventArgumentAndRunFirst) {
  Object* o = ctx.world().CreateObject("Door");
  Door* door = o->AddComponent<Door>();
  Event<float> e;
  // The flag chooses the argument: false passes the stored constant, here 2, and true passes the
  // event's own, here 7. Open takes no argument, so its constant stays empty.
  e.persistentCalls.push_back({Ref<Object>(o), "EventTestDoor", "Lift", false, Value(2.0f)});
  e.persistentCalls.push_back({Ref<Object>(o), "EventTestDoor", "Lift", true, {}});
  e.persistentCalls.push_back({Ref<Object>(o), "EventTestDoor", "Open", false, {}});
  e.AddListener([&](float) { door->calls.push_back("runtime"); });
  e.Invoke(7.0f);
  EXPECT_THAT(door->calls, ElementsAre("lift 2", "lift 7", "open", "runtime"));
}

TEST_F(EventTest, SendMessageReachesEveryComponentWithTheMethod) {
  Object* o = ctx.world().CreateObject("Door");
  Door* a = o->AddComponent<Door>();
  Door* b = o->AddComponent<Door>();
  // The integer 3 has to be converted for Lift's float parameter. The result is true if at least
  // one component has the method, false if none has.
  EXPECT_TRUE(o->SendMessage("Lift", Value(3)));
  EXPECT_FALSE(o->SendMessage("Missing"));
  EXPECT_THAT(a->calls, ElementsAre("lift 3"));
  EXPECT_THAT(b->calls, ElementsAre("lift 3"));
}

}  // namespace
}  // namespace engine
