/*
 * Describes a waypoint's fields to the engine by name, so renaming a string here changes the name
 * the field is known by.
 */
#include "creatures/Waypoint.h"

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

namespace cumbre {

void Waypoint::Describe(engine::StructBuilder<Waypoint>& s) {
  s.Field("point", &Waypoint::point)
      .Field("disponible", &Waypoint::disponible)
      .Field("idPoint", &Waypoint::idPoint)
      .Field("stopDistance", &Waypoint::stopDistance)
      .Field("speed", &Waypoint::speed);
}

}  // namespace cumbre
