// Ray casts into 5,000 static colliders through our query API and straight through Bullet, and
// character-movement steps for 64 characters on a triangle-mesh course.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

constexpr int kColliders = 5000;
constexpr int kRays = 256;

// 5,000 boxes scattered over a 200 x 200 field, and rays across it.
struct Field {
  Field() : scope(ctx) {
    RegisterPhysicsTypes();
    Random& random = ctx.random();
    World::Construction build(ctx.world());
    for (int i = 0; i < kColliders; ++i) {
      Object* o = ctx.world().CreateObject("box");
      o->transform().SetPosition({random.Range(-100.0f, 100.0f), random.Range(0.0f, 10.0f),
                                  random.Range(-100.0f, 100.0f)});
      // One random number fills all three axes, so each box is a cube.
      o->AddComponent<BoxCollider>()->size = Vec3(random.Range(0.5f, 3.0f));
    }
    for (int i = 0; i < kRays; ++i) {
      const Vec3 origin{random.Range(-100.0f, 100.0f), 5, random.Range(-100.0f, 100.0f)};
      const float angle = random.Range(0.0f, 6.2831f);
      // The horizontal part has length 1 and the slope adds up to 0.1, so a direction can be
      // slightly longer than a unit, up to about 1.005.
      rays.push_back({origin, {std::cos(angle), random.Range(-0.1f, 0.1f), std::sin(angle)}});
    }
  }
  // Declared before `scope`, which is built from it and must be destroyed first.
  Context ctx;
  ContextScope scope;
  std::vector<Ray> rays;
};

// Built on the first call and shared, so both ray benchmarks cast the same rays at the same boxes.
// They call it ahead of their timed loops, which keeps construction out of the results.
Field& TheField() {
  static Field field;
  return field;
}

void BM_RaycastOurApi(benchmark::State& state) {
  Field& f = TheField();
  PhysicsWorld& physics = PhysicsWorld::Of(f.ctx);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto hit = physics.Raycast(f.rays[i++ % kRays], 60);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  // i ends as the number of rays cast, so 64 hits in 256 rays show as 25. The max avoids dividing
  // by zero.
  state.counters["hit%"] = 100.0 * hits / std::max<size_t>(1, i);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastOurApi);

void BM_RaycastDirectBullet(benchmark::State& state) {
  Field& f = TheField();
  btDiscreteDynamicsWorld& world = PhysicsWorld::Of(f.ctx).impl().world;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& ray = f.rays[i++ % kRays];
    const btVector3 from = ToBt(ray.origin);
    // Bullet takes two end points instead of a direction and a length. Without normalizing, a
    // direction of length 1.005 would reach 60.3 instead of 60.
    const btVector3 to = ToBt(ray.origin + glm::normalize(ray.direction) * 60.0f);
    // Made anew for each ray, because it remembers the closest hit so far and would carry it into
    // the next cast.
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    world.rayTest(from, to, result);
    hits += result.hasHit();
    benchmark::DoNotOptimize(result.m_hitPointWorld);
  }
  state.counters["hit%"] = 100.0 * hits / std::max<size_t>(1, i);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastDirectBullet);

// A 100 x 100 rolling course of 20,000 triangles and 64 characters walking across it.
void BM_CharacterMoverSteps(benchmark::State& state) {
  Context ctx;
  ContextScope scope(ctx);
  RegisterPhysicsTypes();
  constexpr int kCells = 100;
  MeshData course;
  // 101 x 101 vertices, stored row by row along x, close the 100 x 100 cells.
  for (int z = 0; z <= kCells; ++z) {
    for (int x = 0; x <= kCells; ++x) {
      course.vertices.push_back(
          {x - 50.0f, 0.6f * std::sin(x * 0.3f) * std::cos(z * 0.25f), z - 50.0f});
    }
  }
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      // The corners of one cell: x = 2, z = 1 gives a = 103, b = 104, c = 204, d = 205. Both
      // triangles wind the same way, with their normals pointing up.
      const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
      course.indices.insert(course.indices.end(), {a, c, b, b, c, d});
    }
  }
  ctx.world().CreateObject("course")->AddComponent<MeshCollider>()->SetMesh(std::move(course));
  std::vector<CharacterMover*> movers;
  for (int i = 0; i < 64; ++i) {
    Object* o = ctx.world().CreateObject("walker");
    // Eight rows of eight, 10 apart: walker 10 starts at x = -20, z = -30. A height of 2 clears
    // the course, whose peaks stay within 0.6.
    o->transform().SetPosition({(i % 8) * 10.0f - 40, 2, (i / 8) * 10.0f - 40});
    World::Construction build(ctx.world());
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    // Half the height, which puts the capsule's middle 0.9 above the object's origin.
    capsule->center = {0, 0.9f, 0};
    o->AddComponent<Rigidbody>();
    movers.push_back(o->AddComponent<CharacterMover>());
  }
  const float dt = ctx.clock().fixedDeltaTime();
  int tick = 0;
  for (auto _ : state) {
    const float angle = 0.01f * tick++;
    // The heading has length 1, so each walker asks for 4 units per second. It turns 0.01 radians
    // a tick, a full circle in about 628 ticks.
    for (CharacterMover* m : movers) m->Move(Vec3(std::cos(angle), 0, std::sin(angle)) * 4.0f * dt);
    ctx.Step(dt);
  }
  // Each iteration moves 64 characters, so 10 iterations count as 640 steps, divided by the
  // elapsed time.
  state.counters["characterSteps/s"] =
      benchmark::Counter(64.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CharacterMoverSteps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
BENCHMARK_MAIN();
