// Navigation figures on a mountain-sized course: path queries per second, and the bake with and
// without the cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Context.h"
#include "engine/core/Random.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/Navigation.h"

namespace {

using namespace engine;

constexpr float kLength = 4000;  // m, along z
constexpr float kWidth = 600;    // m, along x: 2.4 km²
constexpr float kCell = 2.0f;    // m per terrain quad

// The terrain, the rocks and the ends of the path queries all take their height from here, so a
// change moves them together. Along x = 0 the wave vanishes, and z = 4000 gives 320 m.
float Height(float x, float z) {
  return z * 0.08f + 6 * std::sin(x * 0.02f) * std::cos(z * 0.013f);
}

// A long sloped course: a rolling terrain climbing 320 m over 4 km, with rocks scattered on it.
NavGeometry Mountain() {
  NavGeometry g;
  // 300 by 2000 quads, which need one more vertex than quads each way: 301 by 2001 vertices and
  // 1.2 million triangles.
  const int nx = static_cast<int>(kWidth / kCell), nz = static_cast<int>(kLength / kCell);
  for (int j = 0; j <= nz; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float x = i * kCell - kWidth / 2, z = j * kCell;
      g.vertices.emplace_back(x, Height(x, z), z);
    }
  }
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      // Vertices are stored row by row along x, so c lies one row further along z than a. The
      // first quad has a = 0, b = 1, c = 301 and d = 302. Both triangles are wound to face
      // upwards; reversing the order would turn the ground face down.
      const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      g.indices.insert(g.indices.end(), {a, c, d, a, d, b});
    }
  }
  // The fixed seed puts the rocks in the same places on every run, so figures can be compared.
  Random random(7);
  for (int k = 0; k < 3000; ++k) {
    const float x = random.Range(-kWidth / 2 + 10, kWidth / 2 - 10);
    const float z = random.Range(10.0f, kLength - 10);
    const Vec3 size(random.Range(1.0f, 6.0f), random.Range(2.0f, 5.0f), random.Range(1.0f, 6.0f));
    const Mat4 place = glm::rotate(glm::translate(Mat4(1.0f), {x, Height(x, z), z}),
                                   random.Range(0.0f, 3.14f), Vec3(0, 1, 0));
    // The box is sunk half a metre so that its base does not hover where the ground falls away:
    // one 2 m tall has its centre at 0.5 m and spans -0.5 to 1.5 m.
    g.AddBox(place, {0, size.y / 2 - 0.5f, 0}, size);
  }
  return g;
}

NavSettings MountainSettings() {
  NavSettings s;
  s.cellSize = 0.5f;
  s.cellHeight = 0.2f;
  s.tileSize = 128;
  return s;
}

const NavGeometry& SharedMountain() {
  // Built once, on the first call. The benchmarks make that call before their timed loops, so
  // generating the terrain is not measured.
  static const NavGeometry g = Mountain();
  return g;
}

// The process id keeps simultaneous runs out of each other's cache, while every call within one
// run names the same folder.
std::filesystem::path CacheFolder() {
  return std::filesystem::temp_directory_path() / ("cumbre-nav-bench-" + std::to_string(getpid()));
}

void BM_BakeWithoutCache(benchmark::State& state) {
  const NavGeometry& g = SharedMountain();
  for (auto _ : state) {
    NavMeshData data;
    std::string error;
    // Calls the bake directly rather than through Navigation, whose cache folder is therefore not
    // involved.
    if (!BakeNavMesh(g, MountainSettings(), data, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(data.tiles.data());
    state.counters["tiles"] = static_cast<double>(data.tiles.size());
  }
}
BENCHMARK(BM_BakeWithoutCache)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildFromCache(benchmark::State& state) {
  const NavGeometry& g = SharedMountain();
  Context ctx;
  ContextScope scope(ctx);
  Navigation& nav = Navigation::Of(ctx);
  nav.SetCacheFolder(CacheFolder());
  nav.Build(g, MountainSettings());  // fills the cache
  for (auto _ : state) {
    const NavBuildReport report = nav.Build(g, MountainSettings());
    // Without this check, a full bake could pass for a cache read.
    if (!report.fromCache) state.SkipWithError("the cache was not used");
    state.counters["polygons"] = report.polygons;
  }
  std::filesystem::remove_all(CacheFolder());
}
BENCHMARK(BM_BuildFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathQuery(benchmark::State& state) {
  // Static, because the library calls this function again for each span and while settling the
  // iteration count; the bake is done only once.
  static std::unique_ptr<NavMesh> mesh = [] {
    NavMeshData data;
    std::string error;
    BakeNavMesh(SharedMountain(), MountainSettings(), data, error);
    return NavMesh::Create(std::move(data), error);
  }();
  // The span is the distance along z alone. The ends' x values are drawn separately and may differ
  // by 500 m, so a span of 50 can mean about 502 m in a straight line.
  const float span = static_cast<float>(state.range(0));
  Random random(11);
  NavPath path;
  int64_t complete = 0;
  for (auto _ : state) {
    // The start leaves room for the span and a 20 m margin: with a span of 1000, z0 stays within
    // 20 to 2980 and z1 within 1020 to 3980.
    const float x0 = random.Range(-250.0f, 250.0f), z0 = random.Range(20.0f, kLength - span - 20);
    const float x1 = random.Range(-250.0f, 250.0f), z1 = z0 + span;
    mesh->CalculatePath({x0, Height(x0, z0), z0}, {x1, Height(x1, z1), z1}, path);
    complete += path.status == PathStatus::Complete;
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.SetItemsProcessed(state.iterations());
  // Averaged over the iterations, this is the share of queries, from 0 to 1, whose path was
  // complete.
  state.counters["complete"] =
      benchmark::Counter(static_cast<double>(complete), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PathQuery)->Arg(50)->Arg(300)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
