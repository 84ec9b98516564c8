#pragma once
// A usable object of the course: the first player to use it while it is free becomes its owner
// on every client. One that can be claimed once stays with that player (`wasUsed`); a reusable
// one is free again as soon as the use is over. Every use, and every use that finds the object
// taken, goes to the run's journal.
#include "engine/core/Registry.h"
#include "engine/net/NetworkView.h"
#include "world/PickupObj.h"

namespace cumbre {

class ObjetoUsable : public PickupObj {
 public:
  // Free again after each use.
  bool reutilizable = false;
  // Who hears of a use: all-via-server gives every client, the user's included, one order.
  engine::net::RpcTarget rpcTarget = engine::net::RpcTarget::AllViaServer;
  // Uses this client has seen.
  int usos = 0;

  void Interactuar() override;
  void InteractuarRpc(const std::string& owner) override;
  void InteractuarRpcClone(const std::string& owner) override;
  void PlayerLeft(const std::string& playerName) override;

  static void Describe(engine::TypeBuilder<ObjetoUsable>& t);

 private:
  bool Free() const { return owner.empty() && !wasUsed; }
  void Use(const std::string& user);
  void Record(const char* what, const std::string& user) const;
};

}  // namespace cumbre
