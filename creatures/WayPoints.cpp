#include "creatures/WayPoints.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace cumbre {

const Waypoint* WayPoints::GetWaypoint() {
  const int count = static_cast<int>(wayPoints.size());
  if (count < 2) return nullptr;
  for (int tried = 0; tried < count; ++tried) {
    actualwapoint = (actualwapoint + 1) % count;
    if (wayPoints[actualwapoint].disponible) return &wayPoints[actualwapoint];
  }
  return nullptr;
}

Waypoint* WayPoints::GetWaypointById(int id) {
  if (id == -1) return nullptr;
  for (size_t i = 0; i < wayPoints.size(); ++i) {
    if (wayPoints[i].idPoint != id) continue;
    actualwapoint = static_cast<int>(i);
    wayPoints[i].disponible = true;
    return &wayPoints[i];
  }
  return nullptr;
}

bool WayPoints::HasId(int id) const {
  return id != -1 && std::any_of(wayPoints.begin(), wayPoints.end(),
                                 [id](const Waypoint& w) { return w.idPoint == id; });
}

void WayPoints::SetPointAvailable(int id) {
  for (Waypoint& w : wayPoints) {
    if (w.idPoint == id) w.disponible = true;
  }
}

void WayPoints::Describe(engine::TypeBuilder<WayPoints>& t) {
  t.Field("wayPoints", &WayPoints::wayPoints);
  t.Method("SetPointAvailable", &WayPoints::SetPointAvailable);
}

}  // namespace cumbre
