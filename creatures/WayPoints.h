#pragma once
// The patrol ring of a non-player character: its waypoints in order and the one now current.
#include <vector>

#include "creatures/Waypoint.h"
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace cumbre {

class WayPoints : public engine::Component {
 public:
  std::vector<Waypoint> wayPoints{Waypoint{}, Waypoint{}};
  int actualwapoint = -1;

  // The next available entry after the current one, at most one pass round the ring; none with
  // fewer than two entries or none available.
  const Waypoint* GetWaypoint();
  // The first entry with that id, made current and available; none for -1 or no match.
  Waypoint* GetWaypointById(int id);
  bool HasId(int id) const;
  void SetPointAvailable(int id);

  static void Describe(engine::TypeBuilder<WayPoints>& t);
};

}  // namespace cumbre
