/*
 * Checks when component hooks run and how long objects live. Traced components append "label.hook"
 * to a log shared with the fixture, so most tests build a small hierarchy, step the context and
 * compare the log in order. Creation and activation run at once, or at the end of a Construction
 * scope, or on first activation of an inactive object; start, physics, tick and late run inside a
 * frame. Ref handles show whether a destroyed object is really gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Trace.h"
#include "engine/core/Context.h"

using ::testing::ElementsAre;

namespace engine::tests {
namespace {

constexpr float kFrame = 1.0f / 60;

class ObjectModelTest : public ::testing::Test {
 protected:
  TraceLog log;  // outlives the context, whose teardown still runs hooks
  Context ctx{"test"};
  ContextScope scope{ctx};
  World& world = ctx.world();

  // No physics steps unless a test asks for them.
  void SetUp() override { ctx.clock().SetFixedDeltaTime(100); }
};

TEST_F(ObjectModelTest, HooksRunInFrameOrder) {
  Object* o = world.CreateObject("A");
  AddTraced(*o, log, "a");
  EXPECT_THAT(log, ElementsAre("a.create", "a.activate"));
  log.clear();
  // A fixed step as long as the frame makes exactly one physics step fall into the next Step.
  ctx.clock().SetFixedDeltaTime(kFrame);
  ctx.Step(kFrame);
  EXPECT_THAT(log, ElementsAre("a.start", "a.physics", "a.tick", "a.late"));
  EXPECT_FLOAT_EQ(ctx.clock().time(), kFrame);  // the first frame's time is one step, never 0
}

TEST_F(ObjectModelTest, ConstructionRunsHooksByExecutionOrderAfterFieldsAreSet) {
  {
    // Hooks are held back until this scope closes, which lets fields such as log and label be set
    // on a component before its first hook needs them.
    World::Construction construction(world);
    Object* o = world.CreateObject("A");
    AddTraced(*o, log, "late");
    auto* early = o->AddComponent<EarlyTraced>();
    early->log = &log;
    early->label = "early";
    EXPECT_TRUE(log.empty());
  }
  // EarlyTraced goes first although it was added second. Each component runs create and activate
  // as a pair before the next one begins.
  EXPECT_THAT(log, ElementsAre("early.create", "early.activate", "late.create", "late.activate"));
}

TEST_F(ObjectModelTest, InactiveObjectDefersCreationUntilFirstActivation) {
  Object* o = world.CreateObject("A");
  o->SetActive(false);
  AddTraced(*o, log, "a");
  EXPECT_TRUE(log.empty());
  ctx.Step(kFrame);
  EXPECT_TRUE(log.empty());
  o->SetActive(true);
  EXPECT_THAT(log, ElementsAre("a.create", "a.activate"));
}

TEST_F(ObjectModelTest, StartRunsOnceBeforeFirstTickAlsoWhenActivatedLate) {
  Object* o = world.CreateObject("A");
  Traced* t = nullptr;
  {
    World::Construction construction(world);
    t = AddTraced(*o, log, "a");
    // Disabled before the scope closes, the component is still created but neither activated nor
    // started, which the single log entry below shows.
    t->SetEnabled(false);
  }
  ctx.Step(kFrame);
  EXPECT_THAT(log, ElementsAre("a.create"));
  log.clear();
  t->SetEnabled(true);
  ctx.Step(kFrame);
  t->SetEnabled(false);
  t->SetEnabled(true);
  ctx.Step(kFrame);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.start"), 1);
  // The log was cleared before enabling, so entry 0 is the activation and entry 1 has to be the
  // start, ahead of any tick. Toggling later activates again but does not start again.
  EXPECT_EQ(log[1], "a.start");
}

TEST_F(ObjectModelTest, DeactivatingParentReachesChildrenAndIsReentrant) {
  Object* parent = world.CreateObject("P");
  Object* child = world.CreateObject("C", parent);
  AddTraced(*parent, log, "p");
  auto* c = AddTraced(*child, log, "c");
  log.clear();
  // A hook that switches its own object back off while it is being switched on.
  c->onActivate = [](Traced& self) { self.object().SetActive(false); };
  parent->SetActive(false);
  EXPECT_THAT(log, ElementsAre("p.deactivate", "c.deactivate"));
  log.clear();
  parent->SetActive(true);
  // The child's deactivation runs nested in its own activation, so it is logged right after it.
  // The child then stays off by its own flag even though its parent is active.
  EXPECT_THAT(log, ElementsAre("p.activate", "c.activate", "c.deactivate"));
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_FALSE(c->isActiveAndEnabled());
}

TEST_F(ObjectModelTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoEmpty) {
  Object* o = world.CreateObject("A");
  Object* child = world.CreateObject("B", o);
  auto* t = AddTraced(*o, log, "a");
  Ref<Object> handle(o), childHandle(child);
  Ref<Traced> component(t);
  // Destroying from inside a tick must leave the object usable for the rest of the frame: a.late
  // still runs, and only then come deactivate and destroy. The child goes with its parent.
  t->onTick = [&](Traced& self) { self.world().Destroy(&self.object()); };
  ctx.Step(kFrame);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(component);
  EXPECT_THAT(log, ElementsAre("a.create", "a.activate", "a.start", "a.tick", "a.late",
                               "a.deactivate", "a.destroy"));
}

TEST_F(ObjectModelTest, DelayedDestroyWaitsForGameTime) {
  Ref<Object> o(world.CreateObject("A"));
  world.Destroy(o.get(), 0.5f);
  // 0.45 s falls short of the 0.5 s delay and the next 0.1 s passes it.
  ctx.Advance(0.45f, 0.05f);
  EXPECT_TRUE(o);
  ctx.Advance(0.1f, 0.05f);
  EXPECT_FALSE(o);
}

TEST_F(ObjectModelTest, ComponentAddedDuringTickStartsAndTicksFromTheNextFrame) {
  Object* o = world.CreateObject("A");
  auto* a = AddTraced(*o, log, "a");
  a->onTick = [&](Traced& self) {
    // A new object already has one component of its own, so a size of 2 means only "a" was added.
    // Once "b" exists the size is 3, which keeps later ticks from adding more.
    if (self.object().components().size() == 2) AddTraced(self.object(), log, "b");
  };
  ctx.Step(kFrame);
  // "b" is created and activated immediately, but it gets no late call in this frame because it
  // has not started yet.
  EXPECT_THAT(log, ElementsAre("a.create", "a.activate", "a.start", "a.tick", "b.create",
                               "b.activate", "a.late"));
  log.clear();
  ctx.Step(kFrame);
  EXPECT_THAT(log, ElementsAre("b.start", "a.tick", "b.tick", "a.late", "b.late"));
}

TEST_F(ObjectModelTest, ComponentQueriesWalkTheHierarchy) {
  Object* root = world.CreateObject("Root");
  Object* mid = world.CreateObject("Mid", root);
  Object* leaf = world.CreateObject("Leaf", mid);
  auto* onLeaf = leaf->AddComponent<Traced>();
  auto* onMid = mid->AddComponent<EarlyTraced>();
  EXPECT_EQ(root->GetComponentInChildren<EarlyTraced>(), onMid);
  EXPECT_EQ(leaf->GetComponentInParent<EarlyTraced>(), onMid);
  EXPECT_EQ(root->GetComponentsInChildren<Traced>().size(), 2u);
  mid->SetActive(false);
  // By default the search skips inactive parts, and the leaf below mid is inactive with it.
  // Passing true includes them and finds mid first; EarlyTraced also answers to a query for
  // Traced.
  EXPECT_EQ(root->GetComponentInChildren<Traced>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Traced>(true), onMid);
  EXPECT_EQ(leaf->GetComponent<Traced>(), onLeaf);
}

TEST_F(ObjectModelTest, DestroyingAComponentLeavesTheObject) {
  Object* o = world.CreateObject("A");
  Ref<Traced> t(AddTraced(*o, log, "a"));
  world.Destroy(t.get());
  ctx.Step(kFrame);
  EXPECT_FALSE(t);
  EXPECT_EQ(o->components().size(), 1u);
}

TEST_F(ObjectModelTest, PersistentObjectsSurviveASceneUnload) {
  Ref<Object> kept(world.CreateObject("Kept"));
  Ref<Object> child(world.CreateObject("Child", kept.get()));
  Ref<Object> gone(world.CreateObject("Gone"));
  // Marking the child must keep its root as well, since destroying the parent would take the child
  // along.
  world.MarkPersistent(child.get());
  world.DestroySceneObjects();
  EXPECT_TRUE(kept);
  EXPECT_TRUE(child);
  EXPECT_FALSE(gone);
}

TEST_F(ObjectModelTest, AnObjectDestroyedInsideAConstructionNeverRunsHooks) {
  {
    World::Construction construction(world);
    Object* o = world.CreateObject("A");
    AddTraced(*o, log, "a");
    // The hooks are still pending here. The object has to leave that queue, or closing the scope
    // would call into a destroyed component.
    world.DestroyImmediate(o);
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(ObjectModelTest, ASceneUnloadKeepsDelayedDestroysOfPersistentObjects) {
  Ref<Object> kept(world.CreateObject("Kept"));
  world.MarkPersistent(kept.get());
  // The delayed destroy is queued before the unload and must survive it, so the object still goes
  // once its 1.0 s has passed.
  world.Destroy(kept.get(), 1.0f);
  world.DestroySceneObjects();
  ctx.Advance(1.1f, 0.1f);
  EXPECT_FALSE(kept);
}

}  // namespace
}  // namespace engine::tests
