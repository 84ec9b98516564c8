/*
 * Carries a character's state, waypoint and owner changes between its controller and the room.
 * Each outgoing method either calls the controller at once or sends a remote call, as Sends
 * decides. The matching handler on each client checks the payload, the sender and the id or name,
 * in that order, before it calls the same controller method.
 */
#include "creatures/AIMultiplayer.h"

#include <cstdint>

#include "creatures/AIController.h"
#include "creatures/ListenCalls.h"
#include "creatures/WayPoints.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Value.h"
#include "engine/net/NetworkView.h"

namespace cumbre {

using engine::Value;

void AIMultiplayer::OnCreate() {
  // References set in the scene are kept, and the object is searched only for missing ones. The
  // view has to be known before ListenRemoteCalls, which registers nothing without it.
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  if (!controller) controller = engine::Ref<AIController>(GetComponent<AIController>());
  ListenRemoteCalls();
}

bool AIMultiplayer::Sends() const {
  return isMultiplayer && pv && SeatedRoom(context());
}

void AIMultiplayer::SetState(bool IamControllingThis, bool local, int idState) {
  if (!controller || (!IamControllingThis && !local)) return;
  // A local change skips the room even in an online game, as with the first state each client sets
  // in its controller's OnStart.
  if (local || !Sends()) {
    controller->ApplyState(idState);
    return;
  }
  // Nothing is applied here: the sender waits for its own call to return from the server, so it
  // changes state in the same order as the others.
  pv->Rpc(kSetStateRpc, engine::net::RpcTarget::AllViaServer, int32_t{idState});
}

void AIMultiplayer::SetWaypoint() {
  const Waypoint* next =
      controller && controller->waypoints ? controller->waypoints->GetWaypoint() : nullptr;
  if (!next) {
    engine::log::Warn("'{}' AIMultiplayer: no hay waypoint", object().name());
    return;
  }
  if (!Sends()) {
    controller->SetWaypoint(next->idPoint);
    return;
  }
  pv->Rpc(kSetWaypointRpc, engine::net::RpcTarget::AllViaServer, int32_t{next->idPoint});
}

void AIMultiplayer::SetOwner(const std::string& owner) {
  if (!controller) return;
  if (!Sends()) {
    controller->SetOwner(owner);
    return;
  }
  pv->Rpc(kSetOwnerRpc, engine::net::RpcTarget::AllViaServer, owner);
}

void AIMultiplayer::ListenRemoteCalls() {
  if (!pv) return;
  using engine::RemoteSenders;
  ListenCalls(*pv, *this,
              {{kSetStateRpc, &AIMultiplayer::OnSetState, RemoteSenders::View},
               {kSetWaypointRpc, &AIMultiplayer::OnSetWaypoint, RemoteSenders::View},
               // Any player may claim the character, for itself only.
               {kSetOwnerRpc, &AIMultiplayer::OnSetOwner, RemoteSenders::Anyone}});
}

bool AIMultiplayer::FromDecider(const engine::net::RpcCall& call) {
  // Reads the controller's owner without a test, so handlers must check the controller first.
  return calls_.FromDecider(*this, SeatedRoom(context()), call, controller->owner);
}

void AIMultiplayer::OnSetState(const engine::net::RpcCall& call) {
  const Value* id = calls_.OneArgument(*this, call, IsIntValue);
  if (!id || !controller) return;
  if (!FromDecider(call)) return;
  // ApplyState with an unknown id would stop the current state and leave none, so the id is
  // checked before it gets that far.
  if (!controller->FindState(id->AsInt())) return calls_.Drop(*this, call, "no state has that id");
  controller->ApplyState(id->AsInt());
}

void AIMultiplayer::OnSetWaypoint(const engine::net::RpcCall& call) {
  const Value* id = calls_.OneArgument(*this, call, IsIntValue);
  if (!id || !controller) return;
  if (!FromDecider(call)) return;
  const WayPoints* ring = controller->waypoints.get();
  if (!ring || !ring->HasId(id->AsInt())) {
    return calls_.Drop(*this, call, "no waypoint has that id");
  }
  controller->SetWaypoint(id->AsInt());
}

void AIMultiplayer::OnSetOwner(const engine::net::RpcCall& call) {
  const std::string* name = calls_.Name(*this, call);
  if (!name || !controller) return;
  // The name must be the sender's own nickname. Passing this test does not replace an owner, since
  // the controller ignores claims while it has one.
  if (*name != call.sender.nickname) {
    return calls_.Drop(*this, call, "a player claims the character for itself only");
  }
  controller->SetOwner(*name);
}

void AIMultiplayer::Describe(engine::TypeBuilder<AIMultiplayer>& t) {
  t.Field("pv", &AIMultiplayer::pv)
      .Field("controller", &AIMultiplayer::controller)
      .Field("isMultiplayer", &AIMultiplayer::isMultiplayer);
}

}  // namespace cumbre
