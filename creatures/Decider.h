#pragma once
// Who decides for a creature that every client runs a copy of: the client of the player who
// owns it (by nickname), or the master client while nobody does.
#include <string>

namespace engine::net {
class RoomClient;
struct RpcCall;
}  // namespace engine::net

namespace cumbre {

// Whether the call's sender decides now, as `room` (null: not in a room, nobody) sees it.
bool SentByDecider(const engine::net::RpcCall& call, const std::string& owner,
                   const engine::net::RoomClient* room);
bool SentByMaster(const engine::net::RpcCall& call, const engine::net::RoomClient* room);

}  // namespace cumbre
