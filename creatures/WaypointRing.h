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

// How a round moves from the entry at `actual` to the next one it looks at.
using Step = int (*)(int actual, int count);
// Which entries a round may stop at.
using Takes = bool (*)(const Waypoint& w);

// The entry after `actual`, in turn.
int InTurn(int actual, int count);
// An available entry, whether or not it has a point to walk to.
bool IsFree(const Waypoint& w);
// The index of the first entry `takes` accepts after `actual`, which it moves by `step`, looking
// at as many entries as the ring holds; -1 with fewer than two entries or none taken.
int GoRound(const std::vector<Waypoint>& ring, int& actual, Step step, Takes takes);

// The id of the next available waypoint after `actual`, which it advances, going once round;
// kNone with fewer than two waypoints or none free. An entry without a point is never chosen.
int GetIdWayPoint(const std::vector<Waypoint>& ring, int& actual);
// The index of the first entry with `id`, marked available; -1 for kNone or no such entry.
int GetWaypointById(std::vector<Waypoint>& ring, int id);
// GetWaypointById, with the entry's stopping distance and speed going out (0 for no entry).
int Take(std::vector<Waypoint>& ring, int id, float& stopDistance, float& speed);
void SetPointAvailable(std::vector<Waypoint>& ring, int id, Marks marks);
// Whether `id` names a waypoint of the ring, or is kNone.
bool Names(const std::vector<Waypoint>& ring, int id);

}  // namespace cumbre::waypoints
