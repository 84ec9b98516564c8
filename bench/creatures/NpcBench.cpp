// Non-player character figures on the demo course's plaza: one frame of a walk (MoveTo computes
// the whole path again on every call) and one sight test (a sphere overlap, then a ray to each
// opponent found).
#include <benchmark/benchmark.h>

#include <string>

#include "app/Runner.h"
#include "creatures/AIController.h"
#include "creatures/Vision.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "frame/ManageGame.h"

namespace {

using cumbre::AIController;

// The course loaded in a client of its own, with the plaza's characters.
struct Course {
  engine::Context ctx;
  engine::ContextScope scope{ctx};

  Course() {
    engine::log::SetLevel(engine::log::Level::Error);
    cumbre::app::RegisterTypes();
    cumbre::app::PrepareClient(ctx, CUMBRE_SOURCE_DIR);
    cumbre::app::LoadSceneFile(ctx, std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json");
    ctx.Step(1.0f / 60);
  }
  AIController* Npc(const std::string& name) {
    for (AIController* c : ctx.world().FindComponents<AIController>()) {
      if (c->object().name() == name) return c;
    }
    return nullptr;
  }
};

// A frame of the walker's walk to `to`, from the same place every time.
void BM_MoveTo(benchmark::State& state, engine::Vec3 to) {
  Course course;
  AIController* walker = course.Npc("Walker");
  const engine::Vec3 from = walker->transform().position();
  for (auto _ : state) {
    walker->transform().SetPosition(from);
    bool arrived = false;
    if (!walker->MoveTo(to, arrived, 1, 6, 1, "front")) {
      state.SkipWithError("the walker does not walk there");
      return;
    }
  }
}
// Across the open plaza, and out through the doorway round the corner to the elevator.
BENCHMARK_CAPTURE(BM_MoveTo, AcrossThePlaza, engine::Vec3(-8, 0, 106));
BENCHMARK_CAPTURE(BM_MoveTo, ThroughTheDoorwayToTheElevator, engine::Vec3(3, 0, 95));

// A sight test of the shy one with the player in sight, the last result never kept.
void BM_SightTestWithThePlayerInSight(benchmark::State& state) {
  Course course;
  AIController* shy = course.Npc("Shy");
  cumbre::ManageGame::mg.get()->jugador->transform().SetPosition(shy->transform().position() +
                                                                 engine::Vec3(0, 0, -3));
  course.ctx.Step(1.0f / 60);
  for (auto _ : state) {
    shy->vision->Expire();
    bool visible = false;
    engine::Object* opponent = nullptr;
    shy->vision->VisionCheck(visible, opponent);
    benchmark::DoNotOptimize(visible);
  }
}
BENCHMARK(BM_SightTestWithThePlayerInSight);

}  // namespace

BENCHMARK_MAIN();
