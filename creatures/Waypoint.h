#pragma once
// One point of a creature's patrol ring: where it goes, whether it may go there now, the id the
// clients name it by, and how close and how fast it walks there.
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

struct Waypoint {
  engine::Ref<engine::Transform> point;
  bool disponible = false;
  int idPoint = 0;
  float stopDistance = 2;
  float speed = 0.5f;

  static void Describe(engine::StructBuilder<Waypoint>& s);
};

}  // namespace cumbre
