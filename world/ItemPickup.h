#pragma once
// An item lying in the world, waiting to be picked up into the inventory. It stands at one of
// its candidate places, the same on every client (the room's shared random index picks the
// first), and may come back at the next place once taken. Picking up is a claim: the first use
// to reach it names its owner on every client; the owner's client adds the item to its
// inventory, the others show who took it. When the owner leaves the room the item comes back,
// or, for an important item not yet used, goes to the master client.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "frame/DataBaseInventory.h"
#include "world/PickupObj.h"

namespace cumbre {

class ItemPickup : public PickupObj {
 public:
  // Who hears of a claim: all-via-server gives every client, the claimer's included, one order,
  // so the first claim wins everywhere.
  engine::net::RpcTarget rpcTarget = engine::net::RpcTarget::AllViaServer;
  TypeObject type = TypeObject::NotImportant;
  // A claim of this client is in flight.
  bool recogiendo = false;
  // Once taken, comes back at the next candidate place instead of staying gone.
  bool reactiveAfterPickup = false;
  // The candidate places; without any the item stays where the scene put it.
  std::vector<engine::Ref<engine::Transform>> pos;
  bool useRotation = false;
  // Fired on the picker's client after a pickup.
  engine::Event<> PickUpLocal;

  // The player's press: claims the item unless a claim is in flight, it is taken, or the player
  // already holds as many as the kind allows (then says so).
  void Interactuar() override;
  // Single-player: takes the item at once. Online: hides it from the interaction check and asks
  // the room.
  void SendData(bool recogiendo);

  void InteractuarRpc(const std::string& owner) override;
  void InteractuarRpcClone(const std::string& owner) override;
  void LeaveRpc(bool wasComplete) override;
  void PlayerLeft(const std::string& playerName) override;

  // The picker's client: description, inventory, PickUpLocal, then gone or moved on.
  void Accion();
  // The other clients: who took it, then gone or moved on.
  void AccionClone();
  // Back in the world, free; an unused important item is claimed by the master client instead.
  void ActiveObj();
  // Moves to the next candidate place.
  void SetPos();

  const Item* item() const { return item_; }
  int actualIndex() const { return actualIndex_; }

  void OnStart() override;

  static void Describe(engine::TypeBuilder<ItemPickup>& t);

 private:
  void AfterPickup();
  void Show(const std::string& texto, float seconds) const;
  bool MasterClaims() const;

  int originalLayer_ = 0;
  int actualIndex_ = 0;
  Item* item_ = nullptr;
};

}  // namespace cumbre
