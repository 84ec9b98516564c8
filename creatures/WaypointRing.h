#pragma once
// The patrol ring the creatures share: choosing the next free waypoint, taking one by the id
// the clients name it by, and freeing waypoints again.
#include <vector>

#include "creatures/Waypoint.h"

namespace cumbre::waypoints {

// The id that names no waypoint: "go nowhere".
inline constexpr int kNone = -1;

// Which entries sharing an id a call marks.
enum class Marks { First, Every };

// The id of the next available waypoint after `actual`, which it advances, going once round;
// kNone with fewer than two waypoints or none free. An entry without a point is never chosen.
int GetIdWayPoint(const std::vector<Waypoint>& ring, int& actual);
// The index of the first entry with `id`, marked available; -1 for kNone or no such entry.
int GetWaypointById(std::vector<Waypoint>& ring, int id);
void SetPointAvailable(std::vector<Waypoint>& ring, int id, Marks marks);
// Whether `id` names a waypoint of the ring, or is kNone.
bool Names(const std::vector<Waypoint>& ring, int id);

}  // namespace cumbre::waypoints
