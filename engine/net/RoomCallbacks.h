#pragma once
// A room-client callback target. Override what you need; targets register with
// RoomClient::AddCallbackTarget and unregister with RemoveCallbackTarget (also from inside a
// callback: a target removed while callbacks run is not called again).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/DisconnectCause.h"
#include "engine/net/RoomTypes.h"

namespace engine::net {

class RoomCallbacks {
 public:
  virtual ~RoomCallbacks() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnLeftRoom() {}
  virtual void OnCreateRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  // Only the keys that changed; a nil value means the key was removed.
  virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player& /*player*/,
                                        const PropertyTable& /*changed*/) {}
  virtual void OnOwnershipRequest(int32_t /*viewId*/, const Player& /*requester*/) {}
  virtual void OnOwnershipTransferred(int32_t /*viewId*/, int32_t /*newOwner*/,
                                      int32_t /*previousOwner*/) {}
  // Reconnection window: this client's connection dropped while in a room, and it reconnects by
  // itself to take its seat back. OnRejoinedRoom follows (then what it missed, in order), or
  // OnDisconnected with the drop's cause when the seat is lost.
  virtual void OnRejoining(DisconnectCause /*cause*/) {}
  virtual void OnRejoinedRoom() {}
  // Another player's connection dropped (`player.active` false: its seat, objects and properties
  // are kept) or it came back.
  virtual void OnPlayerActiveChanged(const Player& /*player*/) {}
};

}  // namespace engine::net
