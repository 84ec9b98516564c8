// The user-interface hit test on a screen laid out like the game's: panels of buttons with
// captions, some under groups, some switched off.
#include <benchmark/benchmark.h>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

namespace {

constexpr int kPanels = 20;
constexpr int kButtonsPerPanel = 10;

engine::Object* AddRect(engine::Context& ctx, engine::Object* parent, engine::Vec2 position,
                        engine::Vec2 size) {
  engine::Object* o = ctx.world().CreateObject("rect", parent);
  auto* rect = o->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  return o;
}

void BuildScreen(engine::Context& ctx) {
  engine::Object* root = ctx.world().CreateObject("Canvas");
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>();
  for (int p = 0; p < kPanels; ++p) {
    // Panels sit 20 apart but are 300 wide, so neighbours overlap heavily and one point can lie
    // over many of them.
    engine::Object* panel = AddRect(ctx, root, {p * 20.0f - 200, 0}, {300, 400});
    if (p % 4 == 0) panel->AddComponent<engine::CanvasGroup>();
    for (int b = 0; b < kButtonsPerPanel; ++b) {
      // Offsets run from -150 to 120 in steps of 30, which leaves a gap of 2 between buttons 28
      // high.
      engine::Object* button = AddRect(ctx, panel, {0, b * 30.0f - 150}, {200, 28});
      button->AddComponent<engine::Image>();
      AddRect(ctx, button, {0, 0}, {180, 20})->AddComponent<engine::Text>();
    }
    // Switches off panels 0, 3, 6 and so on, seven of the 20. The other 13 keep 130 buttons and as
    // many captions active. Panels 0 and 12 are both grouped and off.
    if (p % 3 == 0) panel->SetActive(false);
  }
}

void BM_UiRaycastAll(benchmark::State& state) {
  engine::RegisterUiTypes();
  engine::Context ctx("bench");
  engine::ContextScope scope(ctx);
  engine::Screen::Of(ctx).SetSize(800, 600);
  // The screen is built once, ahead of the loop, so only the queries are timed.
  BuildScreen(ctx);
  engine::EventSystem& events = engine::EventSystem::Of(ctx);
  size_t hits = 0;
  // The point is the middle of the 800 x 600 screen. Summing the hits gives DoNotOptimize a result
  // that depends on every query.
  for (auto _ : state) hits += events.RaycastAll({400, 300}).size();
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiRaycastAll);

}  // namespace

BENCHMARK_MAIN();
