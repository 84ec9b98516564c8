/*
 * Chooses waypoint ids from its own ring and turns an id back into a point, stopping distance and
 * speed. GetIdWaypoint moves actualWaypoint as it searches, while GetWaypointById leaves it alone
 * and marks the entry it finds available.
 */
#include "creatures/WaypointIds.h"

#include "creatures/WaypointRing.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "frame/Metodos.h"

namespace cumbre {

int Waypoints::GetIdWaypoint(bool random) {
  // Step is a plain function pointer, so this lambda has to stay without captures; the current
  // index and the count reach it as arguments.
  const waypoints::Step step =
      random ? [](int actual, int count) { return Metodos::randomNumber(actual, 0, count); }
             : waypoints::InTurn;
  const int index = waypoints::GoRound(waypoints, actualWaypoint, step, waypoints::IsFree);
  if (index >= 0) return waypoints[static_cast<size_t>(index)].idPoint;
  engine::log::Error("'{}' Waypoints: please asign two waypoints or more (none is free)",
                     object().name());
  return waypoints::kNone;
}

engine::Transform* Waypoints::GetWaypointById(float& stopDistance, float& speed, int idWaypoint) {
  const int index = waypoints::Take(waypoints, idWaypoint, stopDistance, speed);
  // An entry that has no transform also gives null here, although its stopping distance and speed
  // have already gone out.
  return index < 0 ? nullptr : waypoints[static_cast<size_t>(index)].point.get();
}

void Waypoints::SetPointAvailable(int idWaypoint) {
  // Only the first entry with the id; kNone names none.
  if (idWaypoint == waypoints::kNone) return;
  waypoints::SetPointAvailable(waypoints, idWaypoint, waypoints::Marks::First);
}

void Waypoints::Describe(engine::TypeBuilder<Waypoints>& t) {
  t.Field("waypoints", &Waypoints::waypoints);
  t.Method("SetPointAvailable", &Waypoints::SetPointAvailable);
}

}  // namespace cumbre
