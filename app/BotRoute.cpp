/*
 * Describes bot and menu routes to the engine's type system and registers their component types.
 * BotRoute and MenuRoute each hold a list of plain structs, BotWaypoint and MenuStep, which have a
 * StructBuilder table of their own but no entry in the registry.
 */
#include "app/BotRoute.h"

#include "app/CrouchToggle.h"
#include "app/MenuRoute.h"

namespace cumbre::app {

void BotWaypoint::Describe(engine::StructBuilder<BotWaypoint>& s) {
  s.Field("point", &BotWaypoint::point)
      .Field("move", &BotWaypoint::move)
      .Field("action", &BotWaypoint::action)
      .Field("radius", &BotWaypoint::radius)
      .Field("lookPixels", &BotWaypoint::lookPixels)
      .Field("item", &BotWaypoint::item)
      .Field("target", &BotWaypoint::target);
}

void BotRoute::Describe(engine::TypeBuilder<BotRoute>& t) {
  t.Field("waypoints", &BotRoute::waypoints).Field("drive", &BotRoute::drive);
}

void MenuStep::Describe(engine::StructBuilder<MenuStep>& s) {
  s.Field("action", &MenuStep::action)
      .Field("when", &MenuStep::when)
      .Field("target", &MenuStep::target)
      .Field("text", &MenuStep::text)
      .Field("option", &MenuStep::option);
}

void MenuRoute::Describe(engine::TypeBuilder<MenuRoute>& t) {
  t.Field("steps", &MenuRoute::steps);
}

// Only components are registered; the element structs are described through their own Describe.
void RegisterBotTypes() {
  engine::Registry::Global().Register<BotRoute>();
  engine::Registry::Global().Register<MenuRoute>();
  engine::Registry::Global().Register<CrouchToggle>();
}

}  // namespace cumbre::app
