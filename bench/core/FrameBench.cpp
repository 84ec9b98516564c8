// Frame dispatch and routine resumption, against a plain loop of virtual calls.
#include <benchmark/benchmark.h>

#include "engine/core/Context.h"

namespace {

constexpr int kCount = 10000;

// Its tick is a single increment, so the time per item is nearly all the cost of reaching it.
struct Counter : engine::Component {
  int ticks = 0;
  void Tick() override { ++ticks; }
};

void BM_FrameDispatch(benchmark::State& state) {
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  for (int i = 0; i < kCount; ++i) ctx.world().CreateObject("o")->AddComponent<Counter>();
  ctx.clock().SetFixedDeltaTime(1e9f);  // frame ticks only
  // One whole step runs before the timed loop, so whatever the new components need on their first
  // frame is not measured.
  ctx.Step(0.016f);
  for (auto _ : state) ctx.world().Step(0.016f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameDispatch);

// The same components, called by a plain loop of virtual calls: the floor the world's dispatch is
// measured against.
void BM_PlainVirtualLoop(benchmark::State& state) {
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  std::vector<engine::Component*> components;
  for (int i = 0; i < kCount; ++i) {
    components.push_back(ctx.world().CreateObject("o")->AddComponent<Counter>());
  }
  for (auto _ : state) {
    for (engine::Component* c : components) c->Tick();
    // Makes the compiler assume that memory is read here, so the increments of each pass have to
    // be stored rather than merged across passes.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop);

struct Waiter : engine::Component {
  long resumes = 0;
  // Never returns: each resumption runs from one wait to the next, and the count rises only after
  // a wait has ended.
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
  // The item count takes all the routines to be alive together on one host under one name, so
  // starting one must not replace another.
  for (int i = 0; i < kCount; ++i) host->StartRoutine("loop", host->Loop());
  ctx.clock().SetFixedDeltaTime(1e9f);
  for (auto _ : state) ctx.world().Step(0.016f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RoutinesWaitingForNextFrame);

}  // namespace

BENCHMARK_MAIN();
