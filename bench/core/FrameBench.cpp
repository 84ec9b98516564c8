// Frame dispatch and routine resumption, against a plain loop of virtual calls.
#include <benchmark/benchmark.h>

#include "engine/core/Context.h"

namespace {

constexpr int kCount = 10000;

struct Counter : engine::Component {
  int ticks = 0;
  void Tick() override { ++ticks; }
};

// The same work without the engine: virtual calls over the same kind of objects.
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Tick() = 0;
};
struct PlainCounter : PlainBase {
  int ticks = 0;
  void Tick() override { ++ticks; }
};

void BM_FrameDispatch(benchmark::State& state) {
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  for (int i = 0; i < kCount; ++i) ctx.world().CreateObject("o")->AddComponent<Counter>();
  ctx.clock().SetFixedDeltaTime(1e9f);  // frame ticks only
  ctx.Step(0.016f);
  for (auto _ : state) ctx.world().Step(0.016f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameDispatch);

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<PlainCounter>());
  for (auto _ : state) {
    for (auto& o : objects) o->Tick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop);

struct Waiter : engine::Component {
  long resumes = 0;
  engine::Routine Loop() {
    while (true) {
      co_await engine::WaitFrame{};
      ++resumes;
    }
  }
};

void BM_RoutinesWaitingForNextFrame(benchmark::State& state) {
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  auto* host = ctx.world().CreateObject("host")->AddComponent<Waiter>();
  for (int i = 0; i < kCount; ++i) host->StartRoutine("loop", host->Loop());
  ctx.clock().SetFixedDeltaTime(1e9f);
  for (auto _ : state) ctx.world().Step(0.016f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RoutinesWaitingForNextFrame);

}  // namespace

BENCHMARK_MAIN();
