// Scene data: copying a 20-object template, and loading a scene of 5,000 objects from its text.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/core/Context.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"

namespace {

using json = nlohmann::json;

// A component with the usual mix of scene fields: values, references and a list of references.
struct SceneBenchProbe : engine::Component {
  float speed = 0;
  int count = 0;
  std::string label;
  engine::Ref<engine::Object> target;
  engine::Ref<engine::Transform> pivot;
  std::vector<engine::Ref<engine::Object>> group;
  // These names are the keys that MakeSceneText writes under "fields", so a field renamed here has
  // to be renamed there too.
  static void Describe(engine::TypeBuilder<SceneBenchProbe>& t) {
    t.Field("speed", &SceneBenchProbe::speed).Field("count", &SceneBenchProbe::count);
    t.Field("label", &SceneBenchProbe::label).Field("target", &SceneBenchProbe::target);
    t.Field("pivot", &SceneBenchProbe::pivot).Field("group", &SceneBenchProbe::group);
  }
};

// Both benchmarks that build objects call this, and the library may run a benchmark several times
// to settle its iteration count, so registering the type again has to be harmless.
void Register() {
  engine::Registry::Global().Register<SceneBenchProbe>();
}

// A root with 4 branches of 4 leaves (20 objects), each probe pointing inside the template.
engine::Object* MakeTemplate(engine::World& world) {
  engine::Object* root = world.CreateTemplate("Tree");
  std::vector<engine::Object*> all{root};
  for (int b = 0; b < 4; ++b) {
    engine::Object* branch = world.CreateObject("Branch", root);
    all.push_back(branch);
    for (int l = 0; l < 3; ++l) all.push_back(world.CreateObject("Leaf", branch));
  }
  all.push_back(world.CreateObject("Tip", root));
  for (size_t i = 0; i < all.size(); ++i) {
    auto* probe = all[i]->AddComponent<SceneBenchProbe>();
    probe->speed = static_cast<float>(i);
    probe->label = "node";
    // The targets form a ring: each probe names the next object in creation order, and the modulo
    // sends the last one back to the root.
    probe->target = all[(i + 1) % all.size()];
    probe->pivot = &root->transform();
    probe->group = {root, all[i]};
  }
  return root;
}

void BM_InstantiateTemplate20(benchmark::State& state) {
  Register();
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  engine::World& world = ctx.world();
  engine::Object* tree = MakeTemplate(world);
  std::vector<engine::Object*> copies;
  for (auto _ : state) {
    copies.push_back(world.Instantiate(*tree));
    // Copies are destroyed in batches with the clock stopped, so that neither their destruction
    // nor an ever larger world counts against copying. Pausing has a cost of its own, which a
    // pause for every copy would add to each sample. Up to 255 copies remain when the loop ends.
    if (copies.size() == 256) {
      state.PauseTiming();
      for (engine::Object* copy : copies) world.DestroyImmediate(copy);
      copies.clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 20);  // objects copied
}
BENCHMARK(BM_InstantiateTemplate20);

// 1,000 roots of 5 objects each; every object has a probe that names two other objects.
std::string MakeSceneText(int objects) {
  json list = json::array();
  // The division rounds down: 5000 gives 1000 groups, and 5003 would give the same 1000 groups and
  // 5000 objects.
  const int groups = objects / 5;
  for (int g = 0; g < groups; ++g) {
    json root = {{"id", fmt::format("r{}", g)},
                 {"name", "Root"},
                 {"position", {g, 0, 0}},
                 {"rotation", {0, g % 360, 0}},
                 {"children", json::array()}};
    // Builds the component entry for the current group: the pivot is the group's own root, and the
    // target appears both alone and as the second member of the list.
    auto probe = [&](const std::string& target) {
      return json{{"type", "SceneBenchProbe"},
                  {"fields",
                   {{"speed", 1.5},
                    {"count", g},
                    {"label", "node"},
                    {"target", target},
                    {"pivot", fmt::format("r{}", g)},
                    {"group", {fmt::format("r{}", g), target}}}}};
    };
    // Each root names the next group's root, so r0 refers to r1 before r1 appears in the text, and
    // r999 wraps round to r0. A loader cannot resolve such a reference at the moment it reads it.
    root["components"] = {probe(fmt::format("r{}", (g + 1) % groups))};
    for (int c = 0; c < 4; ++c) {
      // The id carries both the group and the child number, such as c2_3, which keeps it unique
      // across the scene. The children target their own root.
      root["children"].push_back({{"id", fmt::format("c{}_{}", g, c)},
                                  {"position", {0, c, 0}},
                                  {"components", {probe(fmt::format("r{}", g))}}});
    }
    list.push_back(std::move(root));
  }
  return json{{"scene", "Bench"}, {"objects", std::move(list)}}.dump();
}

void BM_LoadScene5000(benchmark::State& state) {
  Register();
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  const std::string text = MakeSceneText(5000);
  for (auto _ : state) {
    // Parsing is timed with the load. The document is also freed inside the timed part, since it
    // goes out of scope after the clock resumes; BM_ParseScene5000 likewise times both parse and
    // release, so its figure can be subtracted from this one.
    const json scene = json::parse(text);
    benchmark::DoNotOptimize(engine::LoadScene(ctx, scene, "bench.json"));
    // Removing the loaded objects is kept out of the figure, and it has to happen before the next
    // pass, which loads the same ids again.
    state.PauseTiming();
    ctx.world().DestroySceneObjects();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 5000);  // objects loaded
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

// The JSON parse alone, to tell the parser's share of a load from the builder's.
void BM_ParseScene5000(benchmark::State& state) {
  const std::string text = MakeSceneText(5000);
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond);

}  // namespace
