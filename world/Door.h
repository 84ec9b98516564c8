#pragma once
// A door: its leaf swings open away from (or towards) the user and closes again. The user's
// client works out the direction (+1 or -1 to open, 0 to close) and sends it with the use, so
// every client swings the leaf the same way; each swing eases over its own time and curve, and
// a new one starts from wherever the leaf is. A direction that is not exactly the int -1, 0 or
// 1 is dropped and logged. Each swing goes to the run's journal.
#include <string>

#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"
#include "engine/net/Protocol.h"
#include "world/PickupObj.h"
#include "world/WorldNotices.h"

namespace cumbre {

enum class TypeDoor { OneSide = 0, TwoSide = 1 };

class Door : public PickupObj {
 public:
  // The leaf; its local yaw swings.
  engine::Ref<engine::Transform> door;
  TypeDoor typeDoor = TypeDoor::TwoSide;
  bool isOpen = false;
  // Swing amplitude in degrees; its absolute value gives the two open yaws around closeAngle.
  float openAngle = 90;
  float closeAngle = 0;
  engine::AnimationCurve openCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve closeCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  float timeOpen = 1;
  float timeClose = 1;
  engine::Event<> Open;
  engine::Event<> Close;
  // Who hears of a use online: all-via-server gives every client one order. Not buffered by
  // default: the room would replay every swing to a late joiner and a door swung often would use
  // up the user's share of the room's buffered calls; a door that a mission opens is opened
  // again by the late joiner's own copy of the mission.
  engine::net::RpcTarget rpcTarget = engine::net::RpcTarget::AllViaServer;

  // The direction a use of this client asks for: 0 for an open door; for a closed one-sided
  // door the sign of openAngle; for a closed two-sided door +1 when the local player stands at
  // the leaf's right (bearing 0 to 180), else -1.
  int CatchDoorAngle() const;
  // Opens (+1, -1) or closes (0), unless the door is so already.
  void AccionDoor(int direction);

  void Interactuar() override;
  void InteractuarRpcWithData(const std::string& user, const engine::ValueList& datos) override;
  void InteractuarRpcCloneWithData(const std::string& user,
                                   const engine::ValueList& datos) override;

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Door>& t);

 private:
  bool Direction(const std::string& user, const engine::ValueList& datos, int& direction);
  engine::Routine IDoor(float angleTarget, bool opening);
  void Record(const char* what, float yaw) const;

  bool interactuando_ = false;
  int originalLayer_ = 0;
  DroppedCalls dropped_;
};

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::TypeDoor> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeDoor>, 2> values{
      {{"OneSide", cumbre::TypeDoor::OneSide}, {"TwoSide", cumbre::TypeDoor::TwoSide}}};
};
