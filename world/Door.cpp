/*
 * Carries one use of a door from the player to the swinging leaf. Interactuar picks a direction
 * and either calls the handler directly or, online, sends it through the player's replication
 * object. InteractuarRpcWithData and its clone version both check the direction and pass it to
 * AccionDoor, which changes the state, fires the event and starts the IDoor routine. The flag
 * interactuando_ spans the time between a use and its handler.
 */
#include "world/Door.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

constexpr const char* kRoutine = "IDoor";
constexpr const char* kDataCall = "PickUpDataRpc";

float Yaw(const engine::Transform& leaf) {
  return leaf.localEulerAngles().y;
}

void SetYaw(engine::Transform& leaf, float yaw) {
  engine::Vec3 e = leaf.localEulerAngles();
  leaf.SetLocalEulerAngles({e.x, yaw, e.z});
}

}  // namespace

// Before anything can use the door: a late joiner's replayed uses may reach it before its first
// tick.
void Door::OnCreate() {
  // Kept because an online use moves the object to layer 0 until the handler puts this one back.
  originalLayer_ = object().layer();
  if (door) SetYaw(*door, isOpen ? openAngle : closeAngle);
}

int Door::CatchDoorAngle() const {
  // 0 means close, 1 and -1 open towards greater or smaller yaw. A one-sided door takes the sign
  // of openAngle; otherwise the player's bearing from the leaf decides, with 1 when there is no
  // player to measure.
  if (isOpen) return 0;
  if (typeDoor == TypeDoor::OneSide) return openAngle >= 0 ? 1 : -1;
  const ManageGame* game = Game();
  if (!door || !game || !game->jugador) return 1;
  const float bearing = Metodos::angulo({}, *door, &game->jugador->transform());
  return bearing >= 0 && bearing <= 180 ? 1 : -1;
}

void Door::Interactuar() {
  // Further uses are ignored until InteractuarRpcWithData clears the flag. Offline that happens
  // within this same call.
  if (interactuando_) return;
  interactuando_ = true;
  const int direction = CatchDoorAngle();
  ManageGame* game = Game();
  if (!SaveLoad::multijugador.get() || !game || !game->dataMultiplayerMine) {
    InteractuarRpcWithData(game ? game->playerName : std::string(), engine::ValueList{direction});
    return;
  }
  object().SetLayer(0);
  game->dataMultiplayerMine->PickUpWithData(idPool, idView, rpcTarget,
                                            engine::ValueList{direction});
}

void Door::InteractuarRpcWithData(const std::string& user, const engine::ValueList& datos) {
  // The flag and layer are restored before the data is checked, so a rejected direction does not
  // leave the door unusable.
  interactuando_ = false;
  object().SetLayer(originalLayer_);
  int direction = 0;
  if (Direction(user, datos, direction)) AccionDoor(direction);
}

void Door::InteractuarRpcCloneWithData(const std::string& user, const engine::ValueList& datos) {
  // Leaves the flag and the layer alone: they belong to this client's own pending use.
  int direction = 0;
  if (Direction(user, datos, direction)) AccionDoor(direction);
}

// The direction comes from another client: exactly one int, -1, 0 or 1.
bool Door::Direction(const std::string& user, const engine::ValueList& datos, int& direction) {
  const bool shaped =
      datos.size() == 1 && datos[0].Is<int32_t>() && std::abs(datos[0].AsInt()) <= 1;
  if (shaped) {
    direction = datos[0].AsInt();
    return true;
  }
  dropped_.Drop(object().name(), kDataCall, user, "without a direction of -1, 0 or 1");
  return false;
}

void Door::AccionDoor(int direction) {
  const bool opening = direction != 0;
  // A repeated request changes nothing: if two players open the door at once, the second arrival
  // fires no event and starts no swing.
  if (opening == isOpen) return;
  const float angle = std::abs(openAngle);
  // The side comes from direction, so the sign of openAngle is dropped: opening with closeAngle 10
  // and openAngle -90 gives 100 for 1 and -80 for -1.
  const float yaw = direction > 0 ? closeAngle + angle : direction < 0 ? closeAngle - angle : 0;
  (opening ? Open : Close).Invoke();
  // Set after the event, so its listeners still read the previous state.
  isOpen = opening;
  Record(opening ? "door opens" : "door closes", yaw);
  // Ends a swing in progress, or two routines would set the yaw in turn. The new one starts from
  // where the leaf stands.
  StopRoutine(kRoutine);
  if (door) StartRoutine(kRoutine, IDoor(yaw, opening));
}

engine::Routine Door::IDoor(float angleTarget, bool opening) {
  const float origin = Metodos::FixAngle(Yaw(*door), angleTarget);
  const float time = opening ? timeOpen : timeClose;
  const engine::AnimationCurve& curva = opening ? openCurve : closeCurve;
  float t = 0;
  float tiempo = 0;
  // The leaf is tested again after each wait, since it may be gone by then.
  while (t < 1 && door) {
    // From 0 to 90, a curve value of 0.5 gives 45; values outside 0..1 cannot carry the leaf past
    // either end.
    SetYaw(*door, origin + (angleTarget - origin) * std::clamp(curva.Evaluate(t), 0.0f, 1.0f));
    tiempo += clock().deltaTime();
    // A duration of 0 or less ends the swing after one frame.
    t = time > 0 ? tiempo / time : 1;
    co_await engine::WaitFrame{};
  }
  // Lands exactly on the target, whatever value the curve last gave.
  if (door) SetYaw(*door, angleTarget);
}

void Door::Record(const char* what, float yaw) const {
  context().journal().Record("door", {{"what", what}, {"object", object().name()}, {"yaw", yaw}});
}

void Door::Describe(engine::TypeBuilder<Door>& t) {
  DescribeBase(t);
  t.Field("door", &Door::door)
      .Field("typeDoor", &Door::typeDoor)
      .Field("isOpen", &Door::isOpen)
      .Field("openAngle", &Door::openAngle)
      .Field("closeAngle", &Door::closeAngle)
      .Field("openCurve", &Door::openCurve)
      .Field("closeCurve", &Door::closeCurve)
      .Field("timeOpen", &Door::timeOpen)
      .Field("timeClose", &Door::timeClose)
      .Field("Open", &Door::Open)
      .Field("Close", &Door::Close)
      .Field("rpcTarget", &Door::rpcTarget);
}

}  // namespace cumbre
