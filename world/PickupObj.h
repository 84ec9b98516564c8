#pragma once
// The base of every interactable object (levers, doors, elevators, items, the train's stations):
// its identity on every client and the operations every client runs when somebody uses it.
//
// A press reaches the object as the message "Interactuar". The object checks its own
// preconditions, then acts at once in single-player, or online asks the local character's
// replication component to tell the room (PickUp and the like, with the pool id and view id
// that name it on every client). Each receiver finds the object by those ids in its pools and
// runs InteractuarRpc on the user's own client and InteractuarRpcClone on the others, with the
// user's nickname as owner. An object is free while `owner` is empty; the first use that finds
// it free takes it, later ones find it taken. The base operations do nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"

namespace cumbre {

class PickupObj : public engine::Component {
 public:
  // Nickname of the player using the object; empty while it is free.
  std::string owner;
  // With `idPool`, names the object on every client: the same everywhere, unique as a pair.
  int idView = 0;
  int idDataIv = 0;
  int idPool = 0;
  int idZone = 0;
  // Put into the world whatever its zone's quota says.
  bool forceToBeActive = false;
  bool wasUsed = false;

  // The player's press (the message "Interactuar").
  virtual void Interactuar() {}

  virtual void InteractuarRpc(const std::string& /*owner*/) {}
  virtual void InteractuarRpcClone(const std::string& /*owner*/) {}
  virtual void InteractuarRpcWithData(const std::string& /*owner*/,
                                      const engine::ValueList& /*datos*/) {}
  virtual void InteractuarRpcCloneWithData(const std::string& /*owner*/,
                                           const engine::ValueList& /*datos*/) {}
  virtual void PosicionarJugadorRpc(const std::string& /*owner*/, int /*valueAnim*/) {}
  virtual void PosicionarJugadorRpcClone(const std::string& /*owner*/, int /*valueAnim*/) {}
  virtual void LeaveRpc(bool /*wasComplete*/) {}
  // A player left the room (told only to the objects of important pools).
  virtual void PlayerLeft(const std::string& /*playerName*/) {}
  virtual void IntValue(int /*amount*/, const std::string& /*owner*/) {}
  virtual void EnterTrigger(engine::Transform& /*other*/) {}
  virtual void ExitTrigger(engine::Transform& /*other*/) {}

  // The base's fields and the "Interactuar" entry point, for each interactable's Describe.
  template <class T>
  static void DescribeBase(engine::TypeBuilder<T>& t) {
    t.Field("owner", &PickupObj::owner)
        .Field("idView", &PickupObj::idView)
        .Field("idDataIv", &PickupObj::idDataIv)
        .Field("idPool", &PickupObj::idPool)
        .Field("idZone", &PickupObj::idZone)
        .Field("forceToBeActive", &PickupObj::forceToBeActive)
        .Field("wasUsed", &PickupObj::wasUsed);
    t.Method("Interactuar", &PickupObj::Interactuar);
  }
  static void Describe(engine::TypeBuilder<PickupObj>& t) { DescribeBase(t); }
};

}  // namespace cumbre
