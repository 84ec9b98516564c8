#pragma once
// A grabbable edge. Its box (half-extents along the object's local x, y and z) says where along
// it hands may go; the marker `pos`, a child of the edge, is pulled to the grab point and its
// rotation gives the hanging character's heading.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class ledge : public engine::Component {
 public:
  float LimitSidePos = 0;
  float LimitSideUpDown = 0;
  float LimitDeep = 0;
  float timeBeforeClimb = 0;
  engine::Ref<engine::Transform> pos;

  // The grab point for a character at `target`: its position pulled into the box, each axis on
  // its own. `angles` gets the marker's world Euler angles x and y. Without a marker, the edge's
  // own origin and heading.
  engine::Vec3 GetPos(const engine::Transform& target, engine::Vec2& angles);

  static void Describe(engine::TypeBuilder<ledge>& t);

 private:
  bool warned = false;
};

}  // namespace cumbre
