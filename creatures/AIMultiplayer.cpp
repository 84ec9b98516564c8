#include "creatures/AIMultiplayer.h"

#include <cstdint>

#include "creatures/AIController.h"
#include "creatures/WayPoints.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Value.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/SaveLoad.h"

namespace cumbre {

using engine::Value;

engine::net::RoomClient* AIMultiplayer::OnlineRoom(engine::Context& context) {
  if (!SaveLoad::multijugador.get()) return nullptr;
  auto* room = context.Find<engine::net::RoomClient>();
  return room && room->InRoom() ? room : nullptr;
}

void AIMultiplayer::OnCreate() {
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  if (!controller) controller = engine::Ref<AIController>(GetComponent<AIController>());
  ListenRemoteCalls();
}

bool AIMultiplayer::Sends() const {
  return isMultiplayer && pv && OnlineRoom(context());
}

void AIMultiplayer::SetState(bool IamControllingThis, bool local, int idState) {
  if (!controller || (!IamControllingThis && !local)) return;
  if (local || !Sends()) {
    controller->ApplyState(idState);
    return;
  }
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
  using engine::net::RpcCall;
  using Handler = void (AIMultiplayer::*)(const RpcCall&);
  auto listen = [this](const char* name, Handler handler, engine::RemoteSenders senders) {
    pv->OnRpc(
        name, [this, handler](const RpcCall& call) { (this->*handler)(call); }, this, senders);
  };
  listen(kSetStateRpc, &AIMultiplayer::OnSetState, engine::RemoteSenders::View);
  listen(kSetWaypointRpc, &AIMultiplayer::OnSetWaypoint, engine::RemoteSenders::View);
  // Any player may claim the character, for itself only.
  listen(kSetOwnerRpc, &AIMultiplayer::OnSetOwner, engine::RemoteSenders::Anyone);
}

const Value* AIMultiplayer::OneArgument(const engine::net::RpcCall& call, bool isString) {
  const Value::Kind kind = isString ? Value::Kind::String : Value::Kind::Int;
  if (call.args.size() != 1 || call.args[0].kind() != kind) {
    Drop(call, "the payload is not one argument of the call's kind");
    return nullptr;
  }
  return &call.args[0];
}

void AIMultiplayer::Drop(const engine::net::RpcCall& call, const char* why) {
  if (!drops_.First(call.sender.actor, call.method, why)) return;
  engine::log::Info("'{}' AIMultiplayer: \"{}\" from {} (actor {}) dropped: {}", object().name(),
                    engine::LogText(call.method), engine::LogText(call.sender.nickname),
                    call.sender.actor, why);
}

bool AIMultiplayer::FromDecider(const engine::net::RpcCall& call) const {
  if (!controller->owner.empty()) return call.sender.nickname == controller->owner;
  const engine::net::RoomClient* room = OnlineRoom(context());
  const engine::net::Player* master = room ? room->MasterClient() : nullptr;
  return master && call.sender.actor == master->actor;
}

void AIMultiplayer::OnSetState(const engine::net::RpcCall& call) {
  const Value* id = OneArgument(call, false);
  if (!id || !controller) return;
  if (!FromDecider(call)) return Drop(call, "the sender does not decide for the character");
  if (!controller->FindState(id->AsInt())) return Drop(call, "no state has that id");
  controller->ApplyState(id->AsInt());
}

void AIMultiplayer::OnSetWaypoint(const engine::net::RpcCall& call) {
  const Value* id = OneArgument(call, false);
  if (!id || !controller) return;
  if (!FromDecider(call)) return Drop(call, "the sender does not decide for the character");
  const WayPoints* ring = controller->waypoints.get();
  if (!ring || !ring->HasId(id->AsInt())) return Drop(call, "no waypoint has that id");
  controller->SetWaypoint(id->AsInt());
}

void AIMultiplayer::OnSetOwner(const engine::net::RpcCall& call) {
  const Value* name = OneArgument(call, true);
  if (!name || !controller) return;
  if (name->AsString() != call.sender.nickname || name->AsString().empty() ||
      name->AsString().size() > kMaxNameLength) {
    return Drop(call, "a player claims the character for itself only");
  }
  controller->SetOwner(name->AsString());
}

void AIMultiplayer::Describe(engine::TypeBuilder<AIMultiplayer>& t) {
  t.Field("pv", &AIMultiplayer::pv)
      .Field("controller", &AIMultiplayer::controller)
      .Field("isMultiplayer", &AIMultiplayer::isMultiplayer);
}

}  // namespace cumbre
