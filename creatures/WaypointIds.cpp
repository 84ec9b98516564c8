#include "creatures/WaypointIds.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "frame/Metodos.h"

namespace cumbre {

int Waypoints::GetIdWaypoint(bool random) {
  const int count = static_cast<int>(waypoints.size());
  for (int tried = 0; count >= 2 && tried < count; ++tried) {
    actualWaypoint =
        random ? Metodos::randomNumber(actualWaypoint, 0, count) : (actualWaypoint + 1) % count;
    if (waypoints[actualWaypoint].disponible) return waypoints[actualWaypoint].idPoint;
  }
  engine::log::Error("'{}' Waypoints: please asign two waypoints or more (none is free)",
                     object().name());
  return -1;
}

Waypoint* Waypoints::Find(int idWaypoint) {
  if (idWaypoint == -1) return nullptr;
  for (Waypoint& w : waypoints) {
    if (w.idPoint == idWaypoint) return &w;
  }
  return nullptr;
}

engine::Transform* Waypoints::GetWaypointById(float& stopDistance, float& speed, int idWaypoint) {
  stopDistance = 0;
  speed = 0;
  Waypoint* found = Find(idWaypoint);
  if (!found) return nullptr;
  found->disponible = true;
  stopDistance = found->stopDistance;
  speed = found->speed;
  return found->point.get();
}

void Waypoints::SetPointAvailable(int idWaypoint) {
  if (Waypoint* found = Find(idWaypoint)) found->disponible = true;
}

void Waypoints::Describe(engine::TypeBuilder<Waypoints>& t) {
  t.Field("waypoints", &Waypoints::waypoints);
  t.Method("SetPointAvailable", &Waypoints::SetPointAvailable);
}

}  // namespace cumbre
