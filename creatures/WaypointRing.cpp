#include "creatures/WaypointRing.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace cumbre::waypoints {

int GetIdWayPoint(const std::vector<Waypoint>& ring, int& actual) {
  const int count = static_cast<int>(ring.size());
  if (count < 2) return kNone;
  for (int i = 0; i < count; ++i) {
    actual = ((actual + 1) % count + count) % count;
    const Waypoint& w = ring[static_cast<size_t>(actual)];
    if (w.disponible && w.point) return w.idPoint;
  }
  return kNone;
}

int GetWaypointById(std::vector<Waypoint>& ring, int id) {
  if (id == kNone) return -1;
  for (size_t i = 0; i < ring.size(); ++i) {
    if (ring[i].idPoint != id) continue;
    ring[i].disponible = true;
    return static_cast<int>(i);
  }
  return -1;
}

void SetPointAvailable(std::vector<Waypoint>& ring, int id, Marks marks) {
  for (Waypoint& w : ring) {
    if (w.idPoint != id) continue;
    w.disponible = true;
    if (marks == Marks::First) return;
  }
}

bool Names(const std::vector<Waypoint>& ring, int id) {
  return id == kNone ||
         std::any_of(ring.begin(), ring.end(), [id](const Waypoint& w) { return w.idPoint == id; });
}

}  // namespace cumbre::waypoints
