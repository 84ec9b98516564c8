/*
 * Hands out entries of a character's patrol ring as pointers, leaving the search to the shared
 * ring functions. GetWaypoint and a successful GetWaypointById both move actualwapoint, so the
 * next round goes on from the entry chosen last. The pointers lead into the wayPoints vector and
 * dangle if it reallocates.
 */
#include "creatures/WayPoints.h"

#include "creatures/WaypointRing.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace cumbre {

const Waypoint* WayPoints::GetWaypoint() {
  const int index =
      waypoints::GoRound(wayPoints, actualwapoint, waypoints::InTurn, waypoints::IsFree);
  return index < 0 ? nullptr : &wayPoints[static_cast<size_t>(index)];
}

Waypoint* WayPoints::GetWaypointById(int id) {
  const int index = waypoints::GetWaypointById(wayPoints, id);
  if (index < 0) return nullptr;
  actualwapoint = index;
  return &wayPoints[static_cast<size_t>(index)];
}

// kNone is refused first because Names would accept it.
bool WayPoints::HasId(int id) const {
  return id != waypoints::kNone && waypoints::Names(wayPoints, id);
}

void WayPoints::SetPointAvailable(int id) {
  waypoints::SetPointAvailable(wayPoints, id, waypoints::Marks::Every);
}

void WayPoints::Describe(engine::TypeBuilder<WayPoints>& t) {
  t.Field("wayPoints", &WayPoints::wayPoints);
  t.Method("SetPointAvailable", &WayPoints::SetPointAvailable);
}

}  // namespace cumbre
