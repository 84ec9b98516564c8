// Copies of templates: every scene field is copied, references inside the template point to the
// copies and references outside it stay; the copy's hooks run inside the call, also when the
// call comes from a creation hook of a scene being loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Trace.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"

namespace engine::tests {
namespace {

using ::testing::ElementsAre;

// Has one described field for each kind of data a copy must handle: a plain value, an object
// reference, a component reference, a list of references and an event. The hits counter is not
// described; it only shows which instance an event reached.
struct InstProbe : Component {
  int value = 0;
  Ref<Object> target;
  Ref<InstProbe> peer;
  std::vector<Ref<Object>> list;
  Event<> onHit;
  int hits = 0;

  void Hit() { ++hits; }
  void OnCreate() override { Note("create:" + object().name()); }
  // Hit is described by name because the persistent calls below name their component type and
  // method as strings.
  static void Describe(TypeBuilder<InstProbe>& t) {
    t.Field("value", &InstProbe::value).Field("target", &InstProbe::target);
    t.Field("peer", &InstProbe::peer).Field("list", &InstProbe::list);
    t.Field("onHit", &InstProbe::onHit).Method("Hit", &InstProbe::Hit);
  }
};

// Copies its template from its creation hook.
struct InstSpawner : Component {
  Ref<Object> gem;
  Ref<Object> spawned;
  // The two notes bracket the call, so any hook of the copy that ran later would show up after
  // "spawner:end". The gem reference must be set before this hook runs, since it is dereferenced
  // unchecked.
  void OnCreate() override {
    Note("spawner:begin");
    spawned = world().Instantiate(*gem, Vec3(1, 0, 0), kIdentity);
    Note("spawner:end");
  }
  static void Describe(TypeBuilder<InstSpawner>& t) { t.Field("gem", &InstSpawner::gem); }
};

// Members are built top to bottom and destroyed in reverse, so notes outlives ctx, and scope ends
// before the context it refers to. TearDown runs before any of them is destroyed and detaches
// trace from notes first.
class InstantiateTest : public ::testing::Test {
 protected:
  std::vector<std::string> notes;
  Context ctx{"instantiate"};
  ContextScope scope{ctx};
  World& world = ctx.world();
  AssetRegistry& assets = AssetRegistry::Of(ctx);

  void SetUp() override {
    Registry::Global().Register<InstProbe>();
    Registry::Global().Register<InstSpawner>();
    // The fixture paths in the tests are relative to the source tree, so they do not depend on the
    // working directory.
    assets.SetBaseFolder(CUMBRE_SOURCE_DIR);
    trace = &notes;
  }
  void TearDown() override { trace = nullptr; }
};

TEST_F(InstantiateTest, ReferencesInsideTheTemplatePointToTheCopiesOutsideOnesStay) {
  Object* outside = world.CreateObject("Outside");
  auto* outsideProbe = outside->AddComponent<InstProbe>();
  Object* root = world.CreateTemplate("Crate");
  Object* lid = world.CreateObject("Lid", root);
  auto* first = root->AddComponent<InstProbe>();
  auto* second = root->AddComponent<InstProbe>();
  auto* onLid = lid->AddComponent<InstProbe>();
  first->value = 3;
  first->target = lid;
  first->peer = second;  // the second of two components of one type
  first->list = {root, outside, nullptr};
  // One call aims inside the template and one outside it, so a single Invoke on the copy shows
  // both rules at once.
  first->onHit.persistentCalls = {{lid, "InstProbe", "Hit", false, {}},
                                  {outside, "InstProbe", "Hit", false, {}}};
  onLid->target = outside;
  onLid->peer = outsideProbe;
  // The probe on Outside belongs to a live object and has already noted its creation. Clearing
  // here leaves only what Instantiate causes.
  notes.clear();

  Object* copy = world.Instantiate(*root);
  ASSERT_EQ(copy->children().size(), 1u);
  Object* copiedLid = copy->children()[0];
  std::vector<InstProbe*> probes;
  copy->GetComponents(probes);
  ASSERT_EQ(probes.size(), 2u);
  auto* copiedOnLid = copiedLid->GetComponent<InstProbe>();

  EXPECT_EQ(probes[0]->value, 3);
  EXPECT_EQ(probes[0]->target.get(), copiedLid);
  // With two components of one type on the object, looking the peer up by type alone would find
  // probes[0]. The reference has to be mapped to the matching component.
  EXPECT_EQ(probes[0]->peer.get(), probes[1]);
  EXPECT_EQ(probes[0]->list, (std::vector<Ref<Object>>{copy, outside, nullptr}));
  EXPECT_EQ(copiedOnLid->target.get(), outside);
  EXPECT_EQ(copiedOnLid->peer.get(), outsideProbe);
  probes[0]->onHit.Invoke();
  EXPECT_EQ(copiedOnLid->hits, 1);
  EXPECT_EQ(outsideProbe->hits, 1);
  // The inner call must reach the lid of the copy. A count on the template's lid would mean the
  // event still held the old target.
  EXPECT_EQ(onLid->hits, 0);

  // The template itself is untouched and never ran a hook; the copy's hooks ran in the call.
  EXPECT_EQ(first->target.get(), lid);
  EXPECT_EQ(first->peer.get(), second);
  EXPECT_FALSE(copy->isTemplate());
  // Both probes on the root come before the one on its child, and nothing is noted for the
  // template's own components.
  EXPECT_THAT(notes, ElementsAre("create:Crate", "create:Crate", "create:Lid"));
}

TEST_F(InstantiateTest, CopiesOfATemplateFileKeepItsFieldsAndInnerReferences) {
  Object* gem = assets.LoadTemplate("tests/fixtures/scenes/templates/Gem.json");
  Object* a = world.Instantiate(*gem);
  Object* b = world.Instantiate(*gem, Vec3(0, 2, 0), FromEuler({0, 90, 0}));
  for (Object* copy : {a, b}) {
    auto* probe = copy->GetComponent<InstProbe>();
    ASSERT_EQ(copy->children().size(), 1u);
    Object* glow = copy->children()[0];
    EXPECT_EQ(copy->tag(), "Pickup");
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ(probe->target.get(), glow);
    EXPECT_EQ(probe->peer.get(), probe);
    // The null entry keeps its place in the list, so positions in a copied list match those in the
    // template.
    EXPECT_EQ(probe->list, (std::vector<Ref<Object>>{glow, nullptr, copy}));
    EXPECT_EQ(glow->GetComponent<InstProbe>()->target.get(), copy);
    probe->onHit.Invoke();
    EXPECT_EQ(glow->GetComponent<InstProbe>()->hits, 1);
  }
  // Without a position argument the copy keeps the one stored in the template; the second copy's
  // argument replaces it.
  EXPECT_EQ(a->transform().position(), Vec3(5, 5, 5));
  EXPECT_EQ(b->transform().position(), Vec3(0, 2, 0));
  EXPECT_EQ(gem->children()[0]->GetComponent<InstProbe>()->hits, 0);
}

TEST_F(InstantiateTest, ACopyMadeInACreationHookRunsItsHooksInsideTheCall) {
  const LoadedScene scene = LoadScene(ctx, "tests/fixtures/scenes/spawner.json");
  // The hooks of both Gem and its child Glow fall between the spawner's notes, although the scene
  // around them is still being loaded.
  EXPECT_THAT(notes, ElementsAre("spawner:begin", "create:Gem", "create:Glow", "spawner:end"));
  auto* spawner = scene.roots[0]->GetComponent<InstSpawner>();
  Object* copy = spawner->spawned.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_EQ(copy->transform().position(), Vec3(1, 0, 0));
  EXPECT_EQ(copy->GetComponent<InstProbe>()->target.get(), copy->children()[0]);
}

}  // namespace
}  // namespace engine::tests
