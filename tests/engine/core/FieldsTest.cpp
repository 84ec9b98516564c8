// Field codecs as scene files use them: records (nested, in lists, holding references), named
// assets, curves, enums by name and integer ranges; and how records copy into a template's copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"

namespace engine::tests {
namespace {

enum class Gait { Walk, Run };

// A library's field type whose codec reads the JSON without checking it.
struct Raw {
  int value = 0;
};

}  // namespace
}  // namespace engine::tests

// The specialisations for Raw and Gait sit between the anonymous namespaces because they belong to
// engine, and they have to come before FieldsProbe, whose field table uses them.
template <>
struct engine::FieldCodec<engine::tests::Raw> : engine::PlainCodec<engine::tests::Raw> {
  static std::string Kind() { return "raw"; }
  // On a wrong JSON type get<int>() throws the JSON library's own exception, which knows nothing
  // of the field. The loader has to catch it and add the field's name; BadValuesNameTheirField
  // checks this with a string.
  static void Load(const nlohmann::json& j, engine::tests::Raw& out, LoadContext&) {
    out.value = j.get<int>();
  }
};

// Files may give the enum by these names or by number. The error for an unknown name lists them in
// this order: "one of: Walk, Run".
template <>
struct engine::EnumNames<engine::tests::Gait> {
  static constexpr std::array<std::pair<std::string_view, engine::tests::Gait>, 2> values{
      {{"Walk", engine::tests::Gait::Walk}, {"Run", engine::tests::Gait::Run}}};
};

namespace engine::tests {
namespace {

using ::testing::HasSubstr;
using json = nlohmann::json;

// kAssetKind is the wording used in errors about this type, as in "unknown audio clip 'missing'".
struct Clip {
  static constexpr std::string_view kAssetKind = "audio clip";
  float length = 0;
};

struct Waypoint {
  std::string label;
  Vec3 at{0, 0, 0};
  Ref<Object> marker;
  static void Describe(StructBuilder<Waypoint>& s) {
    s.Field("label", &Waypoint::label)
        .Field("at", &Waypoint::at)
        .Field("marker", &Waypoint::marker);
  }
};

// Holds a record directly and a list of records, so loading, error paths and reference remapping
// all have to work more than one level deep.
struct Route {
  std::string name;
  Waypoint start;
  std::vector<Waypoint> points;
  static void Describe(StructBuilder<Route>& s) {
    s.Field("name", &Route::name).Field("start", &Route::start).Field("points", &Route::points);
  }
};

struct FieldsProbe : Component {
  // The field's type sets the accepted range, here 0 to 255: 255 loads, while 300 and -1 are
  // refused rather than wrapped around.
  uint8_t small = 0;
  int count = 0;
  Gait gait = Gait::Walk;
  AssetRef<Clip> clip;
  AnimationCurve curve;
  Route main;
  std::vector<Route> routes;
  Color tint;
  Raw raw;

  static void Describe(TypeBuilder<FieldsProbe>& t) {
    t.Field("small", &FieldsProbe::small).Field("count", &FieldsProbe::count);
    t.Field("gait", &FieldsProbe::gait).Field("clip", &FieldsProbe::clip);
    t.Field("curve", &FieldsProbe::curve).Field("main", &FieldsProbe::main);
    t.Field("routes", &FieldsProbe::routes).Field("tint", &FieldsProbe::tint);
    t.Field("raw", &FieldsProbe::raw);
  }
};

// Every message has to place the error by file, object and component before it gets to the field.
// BadValuesNameTheirField puts this text in front of each row's message.
constexpr const char* kPrefix = "fields.json: object 'probe', component 'FieldsProbe', ";

class FieldsTest : public ::testing::Test {
 protected:
  // ctx comes first because scope and assets are both built from it and must not outlive it.
  Context ctx{"fields"};
  ContextScope scope{ctx};
  AssetRegistry& assets = AssetRegistry::Of(ctx);
  std::shared_ptr<Clip> step = std::make_shared<Clip>(Clip{0.25f});

  void SetUp() override {
    Registry::Global().Register<FieldsProbe>();
    assets.Add("step", step);
    // Named "ease", this curve rises from 0 to 10 over one unit of time, so a field that uses it
    // gives 5 at 0.5.
    assets.Add("ease", std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 0, 1, 10)));
  }

  // A scene of one probe with the given fields and two marker objects it may name.
  json Scene(const json& fields) {
    // The JSON library turns a braced list into an object when each element is a pair that starts
    // with a string, and into an array otherwise. The extra braces around the probe, the component
    // and the markers therefore matter; dropping a pair changes the shape of the document.
    return {{"objects",
             {{{"id", "probe"},
               {"components", {{{"type", "FieldsProbe"}, {"fields", fields}}}},
               {"children", {{{"id", "near"}}, {{"id", "far"}}}}}}}};
  }

  // The returned reference points into the world's own component, so it is valid only while that
  // object lives. The object is found as "probe" although the scene gives it just an id and no
  // name.
  FieldsProbe& Load(const json& fields) {
    LoadScene(ctx, Scene(fields), "fields.json");
    return *ctx.world().Find("probe")->GetComponent<FieldsProbe>();
  }
};

TEST_F(FieldsTest, RecordsAssetsCurvesAndEnumsLoad) {
  // The probe names "near" and "far", which appear in the document only after its components, so
  // references can be resolved only once all objects exist. The second waypoint gives a null
  // marker, which is allowed and leaves the reference empty.
  const json fields = json::parse(R"({
    "small": 255, "count": -7, "gait": "Run", "clip": "step", "curve": "ease",
    "main": {"name": "loop", "start": {"label": "s", "marker": "near"}},
    "routes": [{"points": [{"label": "a", "at": [1, 2, 3], "marker": "far"}, {"marker": null}]}],
    "tint": "#ff000080"
  })");
  FieldsProbe& p = Load(fields);
  Object* near = ctx.world().Find("near");
  Object* far = ctx.world().Find("far");
  EXPECT_EQ(p.small, 255);
  EXPECT_EQ(p.count, -7);
  EXPECT_EQ(p.gait, Gait::Run);
  EXPECT_EQ(p.clip.get(), step.get());
  EXPECT_EQ(p.clip.name(), "step");
  EXPECT_FLOAT_EQ(p.curve.Evaluate(0.5f), 5);
  EXPECT_EQ(p.main.name, "loop");
  EXPECT_EQ(p.main.start.marker.get(), near);
  ASSERT_EQ(p.routes.size(), 1u);
  ASSERT_EQ(p.routes[0].points.size(), 2u);
  EXPECT_EQ(p.routes[0].points[0].at, Vec3(1, 2, 3));
  EXPECT_EQ(p.routes[0].points[0].marker.get(), far);
  EXPECT_FALSE(p.routes[0].points[1].marker);
  // The last two hex digits are the alpha: 80 is 128, so the channel is 128 / 255, about 0.502.
  EXPECT_NEAR(p.tint.a, 128 / 255.0f, 1e-6);
}

TEST_F(FieldsTest, InlineCurvesAndEnumNumbersLoad) {
  FieldsProbe& p = Load(json::parse(R"({"gait": 0, "curve": {"keys": [[0, 1], [2, 3]]}})"));
  EXPECT_EQ(p.gait, Gait::Walk);
  // Time 2 is the inline curve's last key, so its value 3 comes back exactly.
  EXPECT_FLOAT_EQ(p.curve.Evaluate(2), 3);
}

TEST_F(FieldsTest, AnAssetFieldKeepsItsAssetWhenTheRegistryReplacesIt) {
  FieldsProbe& p = Load({{"clip", "step"}});
  // Replacing the entry drops the registry's hold on the first clip, and the reset below drops the
  // fixture's. Only the field still owns it, so its length has to stay 0.25 and not become 9.
  assets.Add("step", std::make_shared<Clip>(Clip{9}));
  step.reset();
  ASSERT_TRUE(p.clip);
  EXPECT_FLOAT_EQ(p.clip->length, 0.25f);
}

TEST_F(FieldsTest, BadValuesNameTheirField) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // Paths inside nested records carry list indices and member names, as in
  // routes[0].points[1].label, where the first point is valid and the second is at fault. The last
  // row goes through the unchecked Raw codec, so the JSON library's own text follows the field
  // name.
  const Case cases[] = {
      {R"({"small": 300})", "field 'small': the integer 300 is out of range"},
      {R"({"small": -1})", "field 'small': the integer -1 is out of range"},
      {R"({"count": 1.5})", "field 'count': expected an integer"},
      {R"({"gait": "Fly"})", "field 'gait': unknown value 'Fly' (one of: Walk, Run)"},
      {R"({"gait": true})", "field 'gait': expected a name or an integer enum value"},
      {R"({"clip": "missing"})", "field 'clip': unknown audio clip 'missing'"},
      {R"({"clip": 3})", "field 'clip': expected the audio clip's name or null"},
      {R"({"curve": "nope"})", "field 'curve': unknown curve 'nope'"},
      {R"({"curve": {"keys": 3}})", "field 'curve': curve field 'keys'"},
      {R"({"main": {"speed": 1}})", "field 'main': unknown field 'speed' in the record"},
      {R"({"main": [1]})", "field 'main': expected an object with the record's fields"},
      {R"({"routes": [{"points": [{}, {"label": 5}]}]})",
       "field 'routes[0].points[1].label': expected a string"},
      {R"({"routes": [{"start": {"marker": "ghost"}}]})",
       "field 'routes[0].start.marker': no object with id 'ghost' in this file"},
      {R"({"routes": [{"start": {"marker": 4}}]})",
       "field 'routes[0].start.marker': a reference is an object id"},
      {R"({"tint": "#12345"})", "field 'tint': a colour in hex is #rrggbb or #rrggbbaa"},
      {R"({"raw": "x"})", "field 'raw': [json.exception.type_error.302]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    try {
      Load(json::parse(c.fields));
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string(kPrefix) + c.message));
    }
    // A refused scene leaves no objects behind, not even the markers. The next row loads into the
    // same world and relies on this.
    EXPECT_TRUE(ctx.world().objects().empty());
  }
}

TEST_F(FieldsTest, RecordsCopyWithReferencesInsideTheCopyRemapped) {
  Object* outside = ctx.world().CreateObject("Outside");
  // The marker is a child of the template and so part of what gets copied, while Outside is not.
  // The two waypoints below refer to one of each, to show which references are remapped.
  Object* root = ctx.world().CreateTemplate("Route");
  Object* marker = ctx.world().CreateObject("Marker", root);
  auto* probe = root->AddComponent<FieldsProbe>();
  probe->main.start.marker = marker;
  probe->routes = {Route{"r", {}, {Waypoint{"in", {}, marker}, Waypoint{"out", {}, outside}}}};
  probe->clip = AssetRef<Clip>("step", step);

  Object* copy = ctx.world().Instantiate(*root);
  auto* copied = copy->GetComponent<FieldsProbe>();
  ASSERT_EQ(copy->children().size(), 1u);
  // The template's only child was the marker, so the copy's only child is the marker's copy.
  Object* copiedMarker = copy->children()[0];
  EXPECT_EQ(copied->main.start.marker.get(), copiedMarker);
  ASSERT_EQ(copied->routes.size(), 1u);
  EXPECT_EQ(copied->routes[0].points[0].marker.get(), copiedMarker);
  EXPECT_EQ(copied->routes[0].points[0].label, "in");
  // An object outside the template has no counterpart in the copy, so the reference keeps pointing
  // at the original.
  EXPECT_EQ(copied->routes[0].points[1].marker.get(), outside);
  // Assets are shared, not copied: both handles hold the same clip.
  EXPECT_EQ(copied->clip.get(), step.get());
}

TEST_F(FieldsTest, AssetsOfDifferentKindsShareNamesWithoutMixing) {
  // Entries are kept by type as well as name, so adding an int called "step" must not replace the
  // clip of that name.
  assets.Add("step", std::make_shared<int>(4));
  EXPECT_EQ(assets.Find<Clip>("step").get(), step.get());
  EXPECT_EQ(*assets.Find<int>("step"), 4);
  // A name known only under other types counts as missing and gives null.
  EXPECT_EQ(assets.Find<float>("step"), nullptr);
  EXPECT_TRUE(assets.Remove<int>("step"));
  // The first removal took the int away, so the second finds nothing and reports false; the clip
  // is untouched by both.
  EXPECT_FALSE(assets.Remove<int>("step"));
  EXPECT_EQ(assets.Find<Clip>("step").get(), step.get());
  EXPECT_EQ(assets.Names<AnimationCurve>(), std::vector<std::string>{"ease"});
}

// Register<T>() names a type as the scenes do: its C++ name without namespaces.
TEST_F(FieldsTest, TypesRegisterUnderTheirCppNameWithoutNamespaces) {
  EXPECT_EQ(TypeName(typeid(Transform)), "Transform");
  EXPECT_EQ(TypeName(typeid(FieldsProbe)), "FieldsProbe");
  EXPECT_EQ(TypeName(typeid(int)), "int");
  const ComponentType* probe = Registry::Global().Find("FieldsProbe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->type, std::type_index(typeid(FieldsProbe)));
  // Looking up by name and by type has to give the same record, not two equal ones.
  EXPECT_EQ(Registry::Global().Find<FieldsProbe>(), probe);
}

}  // namespace
}  // namespace engine::tests
