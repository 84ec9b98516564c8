#pragma once
// The lever in the locomotive's cab. A pull runs the lever's bound event once on every client
// of its target set (what it does to the train is the scene's: the locomotive's Toggle, say),
// and while the game has not started, the first pull starts it. A second pull while the first
// is in flight is refused; the lever is free again as soon as its event has run.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "engine/net/Protocol.h"
#include "world/PickupObj.h"

namespace cumbre {

class LocomotoraLever : public PickupObj {
 public:
  // A use of the lever by the local player is in flight.
  bool interactuando = false;
  // Who hears of a pull online. The puller must be among them, or its lever stays taken.
  engine::net::RpcTarget rpcTarget = engine::net::RpcTarget::AllViaServer;
  engine::Event<> Evento;
  // The lever's layer as placed in the scene.
  int originalLaver = 0;

  void Interactuar() override;
  // Takes the lever off its layer and tells the room of the pull (or pulls it here alone).
  void SendData(bool inFlight);
  void InteractuarRpc(const std::string& user) override;
  void InteractuarRpcClone(const std::string& user) override;
  // Runs the lever's event and frees it.
  void Accion();
  void PlayerLeft(const std::string& playerName) override;

  void OnStart() override;

  static void Describe(engine::TypeBuilder<LocomotoraLever>& t);

 private:
  void Free();
};

}  // namespace cumbre
