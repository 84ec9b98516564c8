/*
 * Searches and marks a ring of waypoints that the caller owns; the vector and the current index
 * come in with each call and nothing is kept here. GoRound is the common walk, with one function
 * choosing the next index and another deciding where to stop. Lookup by id scans from the front
 * instead.
 */
#include "creatures/WaypointRing.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace cumbre::waypoints {

// Adding `count` before the second remainder brings a negative result back into range: with 4
// entries, 3 gives 0, -1 gives 0, and -3 gives -2 and then 2. `count` must not be zero.
int InTurn(int actual, int count) {
  return ((actual + 1) % count + count) % count;
}

bool IsFree(const Waypoint& w) {
  return w.disponible;
}

// `actual` moves on each step, even when nothing is taken. In turn from index 1 of 3, the round
// looks at 2, 0 and 1, so the starting entry comes last and may be chosen again.
int GoRound(const std::vector<Waypoint>& ring, int& actual, Step step, Takes takes) {
  const int count = static_cast<int>(ring.size());
  if (count < 2) return -1;
  for (int i = 0; i < count; ++i) {
    actual = step(actual, count);
    if (takes(ring[static_cast<size_t>(actual)])) return actual;
  }
  return -1;
}

int GetIdWayPoint(const std::vector<Waypoint>& ring, int& actual) {
  const int index =
      GoRound(ring, actual, InTurn, [](const Waypoint& w) { return w.disponible && w.point; });
  return index < 0 ? kNone : ring[static_cast<size_t>(index)].idPoint;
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

int Take(std::vector<Waypoint>& ring, int id, float& stopDistance, float& speed) {
  const int index = GetWaypointById(ring, id);
  const Waypoint* w = index < 0 ? nullptr : &ring[static_cast<size_t>(index)];
  stopDistance = w ? w->stopDistance : 0;
  speed = w ? w->speed : 0;
  return index;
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
