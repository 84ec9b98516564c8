// The scene loader: what a valid file builds, when hooks run, template files, and broken files:
// each error names the file, the object and the field, and leaves the world as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Trace.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"

namespace engine::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using json = nlohmann::json;

// LoaderEarly and LoaderLate refer to each other, so one is declared ahead. LoaderEarly's OnCreate
// reads a member of LoaderLate and is therefore defined after it.
struct LoaderLate;

// Runs first: by then every field of the scene, on every object, is set.
struct LoaderEarly : Component {
  // Lower orders run first: LoaderLate sets none, and its notes come after LoaderEarly's.
  static constexpr int kExecutionOrder = -50;
  Ref<LoaderLate> partner;
  void OnCreate() override;
  static void Describe(TypeBuilder<LoaderEarly>& t);
};

// Carries a field of each kind the loader has to fill in: a number, references to a component, to
// a transform and to an object or template, and an event wired to calls.
struct LoaderLate : Component {
  float speed = 0;
  Ref<Transform> pivot;
  Ref<LoaderEarly> partner;
  Ref<Object> coin;
  Event<int> onDone;
  void OnCreate() override { Note("late:" + object().name()); }
  // The order of these calls matters: the unknown-field error lists the fields in it, and
  // BrokenScenesNameFileObjectAndField expects that exact text.
  static void Describe(TypeBuilder<LoaderLate>& t) {
    t.Field("speed", &LoaderLate::speed).Field("pivot", &LoaderLate::pivot);
    t.Field("partner", &LoaderLate::partner).Field("coin", &LoaderLate::coin);
    t.Field("onDone", &LoaderLate::onDone);
  }
};

void LoaderEarly::OnCreate() {
  // Reading the partner's speed here is the proof that fields on other objects are set before the
  // first hook: an early hook would note 0, not 90. The cast to int keeps the decimals out of the
  // note.
  Note("early:" + object().name() +
       (partner ? " sees speed " + std::to_string(static_cast<int>(partner->speed)) : ""));
}

void LoaderEarly::Describe(TypeBuilder<LoaderEarly>& t) {
  t.Field("partner", &LoaderEarly::partner);
}

// The receiving end of a wired event. Registering Open by name is what lets a scene file call it,
// and `opened` keeps the argument that arrived.
struct LoaderDoor : Component {
  int opened = 0;
  void Open(int how) { opened = how; }
  static void Describe(TypeBuilder<LoaderDoor>& t) { t.Method("Open", &LoaderDoor::Open); }
};

class SceneLoaderTest : public ::testing::Test {
 protected:
  // Declared before the context, so it is destroyed after it.
  std::vector<std::string> notes;
  Context ctx{"loader"};
  ContextScope scope{ctx};
  AssetRegistry& assets = AssetRegistry::Of(ctx);
  World& world = ctx.world();

  void SetUp() override {
    // The registry is global and outlives the fixture, so in one process the same types are
    // registered again before each test.
    Registry::Global().Register<LoaderEarly>();
    Registry::Global().Register<LoaderLate>();
    Registry::Global().Register<LoaderDoor>();
    // The relative paths in the tests are resolved from the source folder, whatever folder the
    // tests are started in.
    assets.SetBaseFolder(CUMBRE_SOURCE_DIR);
    trace = &notes;
  }
  // The global trace pointer must not be left pointing at this fixture's notes once the fixture is
  // gone.
  void TearDown() override { trace = nullptr; }

  std::vector<std::string> ObjectNames() const {
    std::vector<std::string> names;
    for (const auto& o : world.objects()) names.push_back(o->name());
    return names;
  }

  // Loads, expects a SceneError whose message is `message`, and checks that nothing changed.
  void ExpectFailure(const std::function<void()>& load, const std::string& message) {
    // Names of objects and templates are taken before the load, so that a test may start from a
    // world that already holds some.
    const auto before = ObjectNames();
    const auto templates = assets.TemplateNames();
    try {
      load();
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test through the framework.
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message));
    }
    EXPECT_EQ(ObjectNames(), before);
    EXPECT_EQ(assets.TemplateNames(), templates);
    // The broken scenes name layer 10 "Lava" before their faulty object, so an empty name shows
    // that layer names are taken back too.
    EXPECT_EQ(world.layers().NameOf(10), "");
    // No hook may run in a load that fails. This needs the notes to be empty before the call as
    // well, so a test that loads something first must clear them.
    EXPECT_THAT(notes, ElementsAre());
  }
};

TEST_F(SceneLoaderTest, ValidSceneBuildsObjectsPosesAndReferences) {
  const LoadedScene scene = LoadScene(ctx, "tests/fixtures/scenes/sample.json");
  EXPECT_EQ(scene.name, "Sample");
  // Only the top-level objects are roots; the pivot and the light are reached through the player.
  ASSERT_EQ(scene.roots.size(), 3u);
  Object* player = scene.roots[0].get();
  Object* ground = scene.roots[1].get();
  Object* door = scene.roots[2].get();
  EXPECT_EQ(player->name(), "Player");
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->layer(), 8);
  EXPECT_EQ(world.layers().NameOf(8), "Player");
  EXPECT_EQ(ground->name(), "ground");  // the name defaults to the id
  EXPECT_EQ(ground->layer(), world.layers().IndexOf("Ground"));
  EXPECT_FALSE(door->activeSelf());

  ASSERT_EQ(player->children().size(), 2u);
  Object* pivot = player->children()[0];
  EXPECT_EQ(player->children()[1]->name(), "Light");
  // Local (0, 0.5, 1) under a parent at (0, 1, 0), turned 90 degrees right and scaled by 2.
  const Vec3 p = pivot->transform().position();
  // Step by step: scaling by 2 gives (0, 1, 2), the turn to the right takes +z to +x and gives (2,
  // 1, 0), and the parent's position makes it (2, 2, 0).
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);

  auto* late = player->GetComponent<LoaderLate>();
  EXPECT_FLOAT_EQ(late->speed, 90);
  // The reference gives the named object's own transform, as the field's type asks.
  EXPECT_EQ(late->pivot.get(), &pivot->transform());
  EXPECT_EQ(late->partner.get(), ground->GetComponent<LoaderEarly>());
  // The field points at the template itself, not at a copy placed in the world.
  EXPECT_EQ(late->coin.get(), assets.FindTemplate("Coin"));
  EXPECT_EQ(player->GetComponent<LoaderEarly>()->partner.get(), late);
  EXPECT_FALSE(ground->GetComponent<LoaderEarly>()->enabled());

  // The event is raised with 0 but the door receives 3, so the constant argument in the file wins
  // over the event's own. The call also reaches the door although its object is inactive.
  late->onDone.Invoke(0);
  EXPECT_EQ(door->GetComponent<LoaderDoor>()->opened, 3);
}

// A wired call may switch an object itself on or off, as buttons show and hide panels.
TEST_F(SceneLoaderTest, CallsSwitchObjectsOnAndOff) {
  // The component name "Object" addresses the object itself and not one of its components. The
  // second call switches off the very object whose event is being raised.
  const json scene = json::parse(R"({"scene": "Switch", "objects": [
      {"id": "panel", "name": "Panel", "active": false},
      {"id": "a", "components": [{"type": "LoaderLate", "fields": {"onDone": [
          {"target": "panel", "component": "Object", "method": "SetActive", "arg": true},
          {"target": "a", "component": "Object", "method": "SetActive", "arg": false}]}}]}]})");
  const LoadedScene loaded = LoadScene(ctx, scene, "switch.json");
  ASSERT_EQ(loaded.roots.size(), 2u);
  Object* panel = loaded.roots[0].get();
  auto* late = loaded.roots[1]->GetComponent<LoaderLate>();
  ASSERT_TRUE(panel && late);
  late->onDone.Invoke(0);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(late->object().activeSelf());
}

TEST_F(SceneLoaderTest, HooksRunAfterEveryFieldIsSetInExecutionOrder) {
  // The ground's LoaderEarly is disabled in this file and still leaves its note: a disabled
  // component on an active object gets OnCreate.
  LoadScene(ctx, "tests/fixtures/scenes/sample.json");
  // The inactive door waits; the template's components never run hooks.
  EXPECT_THAT(notes, ElementsAre("early:Player sees speed 90", "early:ground", "late:Player"));
}

TEST_F(SceneLoaderTest, TemplateFilesLoadOnceAndResolveWithinThemselves) {
  Object* coin = assets.LoadTemplate("tests/fixtures/scenes/templates/Coin.json");
  // A different spelling of the same path must find the template already loaded; otherwise this
  // would fail as a second "Coin".
  EXPECT_EQ(assets.LoadTemplate("tests/fixtures/scenes/./templates/Coin.json"), coin);
  EXPECT_EQ(assets.FindTemplate("Coin"), coin);
  EXPECT_TRUE(coin->isTemplate());
  EXPECT_EQ(coin->tag(), "Pickup");
  ASSERT_EQ(coin->children().size(), 1u);
  // The id in the file resolves to the template's own child.
  EXPECT_EQ(coin->GetComponent<LoaderLate>()->pivot.get(), &coin->children()[0]->transform());
  EXPECT_THAT(notes, ElementsAre());

  // A second file that brings a name already in use is refused, and the first template stays
  // registered.
  ExpectFailure([&] { assets.LoadTemplate("tests/fixtures/scenes/templates/SecondCoin.json"); },
                "tests/fixtures/scenes/templates/SecondCoin.json: a template named 'Coin' is "
                "already registered");
  EXPECT_EQ(assets.FindTemplate("Coin"), coin);
}

TEST_F(SceneLoaderTest, BrokenScenesNameFileObjectAndField) {
  struct Case {
    const char* objects;  // after a valid object "ok", so a half-built scene must be undone
    const char* message;
  };
  // A misspelt key such as "sped" or "positon" is an error and not ignored. An object without an
  // id is described by its parent and its name, as in 'a/Kid', and an entry that is no JSON object
  // at all gets the placeholder '(an object)'.
  const Case cases[] = {
      {R"([{"id": "a", "components": [{"type": "Nope"}]}])",
       "object 'a', component 'Nope': unknown component type"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"sped": 1}}]}])",
       "object 'a', component 'LoaderLate', field 'sped': unknown field (LoaderLate has: speed, "
       "pivot, partner, coin, onDone)"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"speed": "fast"}}]}])",
       "object 'a', component 'LoaderLate', field 'speed': expected a number"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"pivot": "nowhere"}}]}])",
       "object 'a', component 'LoaderLate', field 'pivot': no object with id 'nowhere' in this "
       "file"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"partner": "b"}}]},
           {"id": "b", "name": "B"}])",
       "object 'a', component 'LoaderLate', field 'partner': the referenced object 'B' has no "
       "component of the field's type"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"coin": "template:Gem"}}]}])",
       "object 'a', component 'LoaderLate', field 'coin': no template named 'Gem'"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"onDone": [
             {"target": "a", "component": "LoaderDoor", "method": "Close"}]}}]}])",
       "object 'a', component 'LoaderLate', field 'onDone': component type 'LoaderDoor' has no "
       "method 'Close'"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"onDone": [
             {"target": "ghost", "component": "LoaderDoor", "method": "Open"}]}}]}])",
       "object 'a', component 'LoaderLate', field 'onDone': no object with id 'ghost'"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"onDone": [
             {"target": "a", "component": "Object", "method": "Destroy"}]}}]}])",
       "object 'a', component 'LoaderLate', field 'onDone': an object's own call is "
       "\"SetActive\", not 'Destroy'"},
      {R"([{"id": "a", "positon": [0, 0, 0]}])", "object 'a', field 'positon': unknown key"},
      {R"([{"id": "a", "position": [1, 2]}])",
       "object 'a', field 'position': expected a list of 3 numbers"},
      {R"([{"id": "a", "rotation": "up"}])",
       "object 'a', field 'rotation': expected a list of 3 numbers"},
      {R"([{"id": "a", "layer": "Swamp"}])", "object 'a', field 'layer': unknown layer 'Swamp'"},
      {R"([{"id": "a", "layer": 32}])", "object 'a', field 'layer': a layer index is a number"},
      {R"([{"id": "a", "active": 1}])", "object 'a', field 'active': expected true or false"},
      {R"([{"id": "ok"}])", "object 'ok', field 'id': the id 'ok' is used twice in this file"},
      {R"([{"id": "template:x"}])", "object 'template:x', field 'id': ids starting with"},
      {R"([{"id": "a", "children": [{"name": "Kid", "components": [{"type": "Nope"}]}]}])",
       "object 'a/Kid', component 'Nope': unknown component type"},
      {R"([{"id": "a", "components": [{"enabled": true}]}])",
       "object 'a', field 'components[0]': a component is an object with a \"type\" name"},
      {R"([{"id": "a", "components": [{"type": "LoaderDoor", "enabled": "no"}]}])",
       "object 'a', component 'LoaderDoor', field 'enabled': expected true or false"},
      {R"([{"id": "a", "components": [{"type": "LoaderLate", "fields": {"": 1}}]}])",
       "object 'a', component 'LoaderLate', field '': unknown field"},
      {R"([{"id": "a", "components": [{"type": "LoaderDoor", "field": {}}]}])",
       "object 'a', component 'LoaderDoor', field 'field': unknown key"},
      {R"([{"id": "a", "children": {"name": "Kid"}}])",
       "object 'a', field 'children': expected a list"},
      {R"([7])", "object '(an object)': an object is a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    // The sound part of the scene leaves something to undo: a layer name, an object, and a
    // component whose hook would note "late:ok" if it ran before the whole scene was checked.
    json scene = {{"layers", {{"10", "Lava"}}},
                  {"objects", {{{"id", "ok"}, {"components", {{{"type", "LoaderLate"}}}}}}}};
    // Appended after "ok", which is how the case that uses the id "ok" again becomes a duplicate.
    for (const auto& o : json::parse(c.objects)) scene["objects"].push_back(o);
    ExpectFailure([&] { LoadScene(ctx, scene, "scenes/broken.json"); },
                  std::string("scenes/broken.json: ") + c.message);
  }
}

TEST_F(SceneLoaderTest, BrokenFileLevelDataNamesTheField) {
  struct Case {
    const char* scene;
    const char* message;
  };
  // Layer 0 is already called "Default", so it can neither be renamed nor have its name given to
  // another layer. "tests/../../outside.json" begins inside the base folder but climbs out once
  // resolved, so checking only how a path starts would miss it.
  const Case cases[] = {
      {R"({"objcts": []})", "x.json: field 'objcts': unknown key"},
      {R"({"scene": 4})", "x.json: field 'scene': expected the scene's name"},
      {R"({"objects": {}})", "x.json: field 'objects': expected a list of objects"},
      {R"({"layers": {"40": "Sky"}})", "x.json: field 'layers.40': a layer index is a number"},
      {R"({"layers": {"0": "Floor"}})", "x.json: field 'layers.0': layer 0 is already named"},
      {R"({"layers": {"10": "Default"}})",
       "x.json: field 'layers.10': the name 'Default' is already layer 0"},
      {R"({"templates": ["../outside.json"]})",
       "x.json: field 'templates[0]': the path '../outside.json' leaves the base folder"},
      {R"({"templates": ["tests/../../outside.json"]})", "leaves the base folder"},
      {R"({"templates": ["/etc/hostname"]})",
       "x.json: field 'templates[0]': the path '/etc/hostname' must be relative to the base "
       "folder"},
      {R"({"templates": ["tests/fixtures/scenes/nothing.json"]})",
       "tests/fixtures/scenes/nothing.json: no such file"},
      {R"({"templates": ["tests/fixtures/scenes/templates/LoopA.json"]})",
       "template files include each other ('tests/fixtures/scenes/templates/LoopA.json')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ExpectFailure([&] { LoadScene(ctx, json::parse(c.scene), "x.json"); }, c.message);
  }
}

TEST_F(SceneLoaderTest, BrokenFilesOnDiskNameTheirFile) {
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"tests/fixtures/scenes/missing.json", "tests/fixtures/scenes/missing.json: no such file"},
      {"tests/fixtures/scenes", "tests/fixtures/scenes: a directory, not a file"},
      {"tests/fixtures/scenes/invalid.json",
       "tests/fixtures/scenes/invalid.json: not valid JSON: [json.exception.parse_error.101] "
       "parse error at line 2"},
      {"../scenes/x.json", "../scenes/x.json: the path '../scenes/x.json' leaves the base folder"},
      // A template that fails takes back the templates its scene loaded before it.
      {"tests/fixtures/scenes/broken_template_scene.json",
       "tests/fixtures/scenes/templates/BrokenCoin.json: object 'coin', component 'LoaderLate', "
       "field 'speed': expected a number"},
  };
  // With an object already there, a failed load that emptied the world would be noticed too.
  world.CreateObject("Before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ExpectFailure([&] { LoadScene(ctx, c.path); }, c.message);
  }
  EXPECT_EQ(assets.FindTemplate("Coin"), nullptr);
}

// `depth` objects, each the only child of the one before; ids o0 (the root) to o{depth-1}.
json NestedObjects(int depth) {
  // Built from the innermost object outwards. For a depth of 3 it starts with o2, and the loop
  // wraps it in o1 and then o0; for a depth of 1 the loop does not run. Each level is moved into
  // its parent, since copying would repeat the whole chain at each turn.
  json inner = {{"id", "o" + std::to_string(depth - 1)}};
  for (int i = depth - 2; i >= 0; --i) {
    json outer = json::object();
    outer["id"] = "o" + std::to_string(i);
    outer["children"] = json::array();
    outer["children"].push_back(std::move(inner));
    inner = std::move(outer);
  }
  return inner;
}

// A constant argument of `depth` lists, one inside the other.
json NestedLists(int depth) {
  // The innermost value is the number 1, so a depth of 2 gives {"list": [{"list": [1]}]} and a
  // depth of 0 the bare number.
  json inner = 1;
  for (int i = 0; i < depth; ++i) {
    json outer = json::object();
    outer["list"] = json::array();
    outer["list"].push_back(std::move(inner));
    inner = std::move(outer);
  }
  return inner;
}

TEST_F(SceneLoaderTest, DeepNestingIsRefusedNamingTheFileAndObject) {
  struct Case {
    const char* name;
    json object;
    const char* message;  // empty: loads
  };
  // Builds an object "a" whose event holds one call with the given argument. The parts are moved
  // at each stage: copying an argument of 100,000 levels would recurse once per level.
  auto withArgument = [](json argument) {
    json call = {{"target", "a"}, {"component", "LoaderDoor"}, {"method", "Open"}};
    call["arg"] = std::move(argument);
    json fields = json::object();
    fields["onDone"] = json::array();
    fields["onDone"].push_back(std::move(call));
    json late = {{"type", "LoaderLate"}};
    late["fields"] = std::move(fields);
    json object = {{"id", "a"}};
    object["components"] = json::array();
    object["components"].push_back(std::move(late));
    return object;
  };
  // Each limit is tried on both sides. Ids count from 0, so o127 is the 128th level and o128 the
  // first one refused; the tree of 10,000 names the same object, since the loader stops there. The
  // last argument is 2^40 = 1099511627776, far beyond an int.
  Case cases[] = {
      {"objects 128 deep", NestedObjects(128), ""},
      {"objects 129 deep", NestedObjects(129),
       "deep.json: object 'o128': objects nest deeper than 128 levels"},
      {"objects 10,000 deep", NestedObjects(10'000),
       "deep.json: object 'o128': objects nest deeper than 128 levels"},
      {"argument 8 deep", withArgument(NestedLists(8)), ""},
      {"argument 9 deep", withArgument(NestedLists(9)),
       "deep.json: object 'a', component 'LoaderLate', field 'onDone': lists nest deeper than 8 "
       "levels"},
      {"argument 100,000 deep", withArgument(NestedLists(100'000)),
       "deep.json: object 'a', component 'LoaderLate', field 'onDone': lists nest deeper than 8 "
       "levels"},
      {"argument past the int range", withArgument(json(int64_t{1} << 40)),
       "field 'onDone': the integer 1099511627776 is out of range"},
  };
  // Not const, because the loop moves each object out of its case; the table is used up
  // afterwards.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    json scene = json::object();
    scene["objects"] = json::array();
    scene["objects"].push_back(std::move(c.object));
    if (std::string(c.message).empty()) {
      const LoadedScene loaded = LoadScene(ctx, scene, "deep.json");
      // Clears away what a successful load built. Above all the notes must go: the argument case
      // leaves one from its hook, and ExpectFailure in the next case requires none.
      for (const auto& root : loaded.roots) world.DestroyImmediate(root.get());
      notes.clear();
    } else {
      ExpectFailure([&] { LoadScene(ctx, scene, "deep.json"); }, c.message);
    }
  }
}

TEST_F(SceneLoaderTest, DeepFilesAndFilesThatAreNotFilesAreRefusedNamingThePath) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("cumbre-loader-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Paths must be relative to the base folder, so the base moves to the temporary one for this
  // test; SetUp sets it again for the next.
  assets.SetBaseFolder(folder);
  // Written as text: dumping a document this deep would itself recurse 30,000 levels.
  std::string deep = R"({"objects": [)";
  // Each turn opens two levels, an object and its list, so the text passes 512 after about 256
  // turns. This limit counts JSON nesting while the file is read, and so answers before the limit
  // of 128 nested objects can.
  for (int i = 0; i < 10'000; ++i) deep += R"({"children": [)";
  deep += "{}";
  for (int i = 0; i < 10'000; ++i) deep += "]}";
  std::ofstream(folder / "deep.json") << deep << "]}";
  // Nobody writes to the pipe, so a loader that opened it without checking its type would wait
  // forever.
  ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"deep.json", "deep.json: not read: arrays and objects nest deeper than 512 levels"},
      {"pipe.json", "pipe.json: a pipe, not a file"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    ExpectFailure([&] { LoadScene(ctx, path); }, message);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine::tests
