#pragma once
// Where a non-player character's state, waypoint and owner changes are applied. With
// `isMultiplayer` off, or in single-player, a change takes effect on the client that makes it.
// With it on, in an online game, the change goes as a remote call on `pv` to every client
// through the server, and each copy applies it in the server's one order. A copy takes a state
// or waypoint only from the client it sees deciding (the owner's, else the master client's),
// and an owner only from the player it names: nobody claims a character for someone else.
#include <string>

#include "creatures/CreatureCalls.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace engine::net {
class NetworkView;
struct RpcCall;
}  // namespace engine::net

namespace cumbre {

class AIController;

class AIMultiplayer : public engine::Component {
 public:
  static constexpr const char* kSetStateRpc = "SetStateRpc";
  static constexpr const char* kSetWaypointRpc = "SetWaypointRpc";
  static constexpr const char* kSetOwnerRpc = "SetOwnerRpc";

  engine::Ref<engine::net::NetworkView> pv;
  engine::Ref<AIController> controller;
  bool isMultiplayer = false;

  void SetState(bool IamControllingThis, bool local, int idState);
  void SetWaypoint();
  void SetOwner(const std::string& owner);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<AIMultiplayer>& t);

 private:
  // Whether changes travel to every client now.
  bool Sends() const;
  void ListenRemoteCalls();
  void OnSetState(const engine::net::RpcCall& call);
  void OnSetWaypoint(const engine::net::RpcCall& call);
  void OnSetOwner(const engine::net::RpcCall& call);
  // Whether the call came from the client deciding for the character; else it is dropped.
  bool FromDecider(const engine::net::RpcCall& call);

  CreatureCalls calls_{"AIMultiplayer"};
};

}  // namespace cumbre
