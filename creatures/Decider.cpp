/*
 * Tells a receiver whether a remote call's sender decides for a creature, matching an owner by
 * nickname and the master client by actor.
 */
#include "creatures/Decider.h"

#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"

namespace cumbre {

bool SentByDecider(const engine::net::RpcCall& call, const std::string& owner,
                   const engine::net::RoomClient* room) {
  // While an owner is named, the master client gets no say of its own.
  if (!owner.empty()) return call.sender.nickname == owner;
  return SentByMaster(call, room);
}

bool SentByMaster(const engine::net::RpcCall& call, const engine::net::RoomClient* room) {
  const engine::net::Player* master = room ? room->MasterClient() : nullptr;
  return master && call.sender.actor == master->actor;
}

}  // namespace cumbre
