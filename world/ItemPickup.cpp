/*
 * Takes a pickup from free to claimed to taken, and back again where it may return. Interactuar
 * leads to SendData, which takes the item directly offline or sends a claim online; the answer
 * arrives in InteractuarRpc or InteractuarRpcClone, where an empty owner means the claim wins.
 * Both paths end in AfterPickup, which hides the object or frees it at its next place. PlayerLeft
 * frees it through ActiveObj, which clears the owner first.
 */
#include "world/ItemPickup.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/RoomClient.h"
#include "frame/Idioma.h"
#include "frame/ManageGame.h"
#include "frame/Notice.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"
#include "world/Inventario.h"

namespace cumbre {

namespace {

constexpr float kDescripcionSeconds = 3;
constexpr float kNoticeSeconds = 3.2f;

// `value` modulo `count`, never negative: the room's random index is another client's word.
int Wrap(int value, size_t count) {
  // With 3 places, 7 gives 1 and -1 gives 2: -1 % 3 is -1, plus 3 is 2. A count of zero would
  // divide by zero, so callers check for an empty list first.
  const int n = static_cast<int>(count);
  return ((value % n) + n) % n;
}

}  // namespace

void ItemPickup::OnStart() {
  owner.clear();
  const ManageGame* game = Game();
  if (!pos.empty()) actualIndex_ = Wrap(game ? game->randomIndex : 0, pos.size());
  item_ = game && game->dataBaseIv ? game->dataBaseIv->GetObjFromList(idDataIv) : nullptr;
  // Read before any claim changes the layer to 0; ActiveObj puts this value back.
  originalLayer_ = object().layer();
  SetPos();
}

void ItemPickup::SetPos() {
  if (pos.empty()) return;
  engine::log::Debug("set position");
  // An unset place leaves the item where it is, but the index still moves on. With 3 places and a
  // random index of 5, the item starts at place 2 and the next is 0.
  if (const engine::Transform* place = pos[actualIndex_].get()) {
    transform().SetPosition(place->position());
    if (useRotation) transform().SetEulerAngles(place->eulerAngles());
  }
  actualIndex_ = Wrap(actualIndex_ + 1, pos.size());
}

void ItemPickup::Interactuar() {
  if (recogiendo || !owner.empty() || !item_) return;
  if (item_->amount < item_->max) {
    SendData(true);
    return;
  }
  Show(Localized(item_->enoughText), kNoticeSeconds);
}

void ItemPickup::SendData(bool claim) {
  if (!SaveLoad::multijugador.get()) {
    InteractuarRpc(SaveLoad::nombre.get());
    return;
  }
  const ManageGame* game = Game();
  PlayerReplication* replication = game ? game->dataMultiplayerMine.get() : nullptr;
  if (!replication) {
    engine::log::Warn("'{}': no local character to claim it through; it stays free",
                      object().name());
    return;
  }
  // Set before sending, so another press is refused while the claim is in flight.
  recogiendo = claim;
  object().SetLayer(0);
  replication->PickUp(idPool, idView, rpcTarget);
}

void ItemPickup::InteractuarRpc(const std::string& user) {
  if (!owner.empty()) {
    recogiendo = false;  // somebody else's claim came first
    return;
  }
  // The owner is set before Accion, because a reactivating item clears it again in there.
  owner = user;
  Accion();
}

void ItemPickup::InteractuarRpcClone(const std::string& user) {
  if (!owner.empty()) return;
  owner = user;
  AccionClone();
}

void ItemPickup::Accion() {
  if (item_) Show(Localized(item_->descripcion), kDescripcionSeconds);
  ManageGame* game = Game();
  if (game && game->iv) game->iv->AddItem(*this);
  PickUpLocal.Invoke();
  AfterPickup();
}

void ItemPickup::AccionClone() {
  const std::string& text = item_ ? Localized(item_->pickupText) : std::string();
  // The notice needs the owner's name, so it comes before AfterPickup, which may clear it.
  if (!text.empty()) Show(Notice(owner, text), kNoticeSeconds);
  AfterPickup();
}

void ItemPickup::AfterPickup() {
  if (reactiveAfterPickup) {
    ActiveObj();
    SetPos();
  } else {
    object().SetActive(false);
  }
}

void ItemPickup::ActiveObj() {
  // Cleared before the master's claim goes out; with an owner still set, that claim would be
  // refused on arrival.
  owner.clear();
  if (MasterClaims()) {
    SendData(true);
    return;
  }
  engine::log::Debug("reactivando {}", object().name());
  object().SetLayer(originalLayer_);
  recogiendo = false;
  object().SetActive(true);
}

// An important item not yet used, whose holder left, goes to the master client while it has
// room for one more.
bool ItemPickup::MasterClaims() const {
  if (reactiveAfterPickup || wasUsed || type != TypeObject::Important) return false;
  // With a max of 2, holding 1 passes and holding 2 does not; the item then goes back into the
  // world.
  if (!item_ || item_->amount >= item_->max) return false;
  const auto* room = context().Find<engine::net::RoomClient>();
  return SaveLoad::multijugador.get() && room && room->IsMasterClient();
}

// Only the owner's own word reaches here: the receiver drops a release from anyone else.
void ItemPickup::LeaveRpc(bool wasComplete) {
  wasUsed = wasComplete;
}

void ItemPickup::PlayerLeft(const std::string& playerName) {
  if (owner.empty() || owner != playerName) return;
  // A used important item stays gone; one of another type comes back whether used or not.
  if (!wasUsed || type != TypeObject::Important) ActiveObj();
}

void ItemPickup::Show(const std::string& texto, float seconds) const {
  ManageGame* game = Game();
  if (!game || texto.empty()) return;
  engine::Ref<engine::Object> line;
  game->ShowText(line, texto, seconds, false);
}

void ItemPickup::Describe(engine::TypeBuilder<ItemPickup>& t) {
  DescribeBase(t);
  t.Field("rpcTarget", &ItemPickup::rpcTarget)
      .Field("type", &ItemPickup::type)
      .Field("reactiveAfterPickup", &ItemPickup::reactiveAfterPickup)
      .Field("pos", &ItemPickup::pos)
      .Field("useRotation", &ItemPickup::useRotation)
      .Field("PickUpLocal", &ItemPickup::PickUpLocal);
}

}  // namespace cumbre
