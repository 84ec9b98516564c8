#pragma once
// A second ring of waypoints that hands out ids, in turn or at random, and the place, stopping
// distance and speed of an id.
#include <vector>

#include "creatures/Waypoint.h"
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Waypoints : public engine::Component {
 public:
  std::vector<Waypoint> waypoints;
  int actualWaypoint = -1;

  // The id of the next available entry (at random: never the same index twice in a row), at
  // most one attempt per entry; -1, with an error, with fewer than two entries or none free.
  int GetIdWaypoint(bool random);
  // The point of the first entry with that id, made available; its stopping distance and speed
  // go out (0 when there is none).
  engine::Transform* GetWaypointById(float& stopDistance, float& speed, int idWaypoint);
  void SetPointAvailable(int idWaypoint);

  static void Describe(engine::TypeBuilder<Waypoints>& t);
};

}  // namespace cumbre
