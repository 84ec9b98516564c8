// The monster's decisions: the deciding client, state changes, the patrol ring, detection, the
// train chase and the damage it takes.
#include <cmath>

#include "camera/cam.h"
#include "creatures/Sight.h"
#include "creatures/VorraxController.h"
#include "creatures/WaypointRing.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/TrainLink.h"
#include "player/controlador.h"

namespace cumbre {

engine::net::RoomClient* VorraxController::Room() const {
  // Without a view the copy counts as offline, since its calls travel on pv. A non-null result
  // therefore also tells callers that pv can be used.
  return pv ? SeatedRoom(context()) : nullptr;
}

std::string VorraxController::LocalName() const {
  const ManageGame* game = ManageGame::mg.get().get();
  return game ? game->playerName : std::string(ManageGame::kOfflineName);
}

bool VorraxController::LocalOnTrain() const {
  const ManageGame* game = ManageGame::mg.get().get();
  const controlador* player =
      game && game->jugador ? game->jugador->GetComponent<controlador>() : nullptr;
  // A missing game, player or camera counts as not riding.
  return player && player->camara && player->camara->isOnTrain;
}

int VorraxController::Riders() const {
  return tren ? tren->Riders() : 0;
}

bool VorraxController::IamControlingThis() const {
  const engine::net::RoomClient* room = Room();
  if (!room) return true;
  // The owner comes before the master: while a player is chased, the master client gets false here
  // unless that player is its own.
  if (!owner.empty()) return owner == LocalName();
  return room->IsMasterClient();
}

// Moves to a new state by way of Wait. A copy that does not decide stops there until a call brings
// the state; the deciding one sends it, or applies it at once when offline or `local`.
void VorraxController::SetState(StateEnemy newState, bool local) {
  stateEnemy = StateEnemy::Wait;
  Halt();
  if (!IamControlingThis() && !local) return;
  // The waypoint goes ahead of the state, because EnterPatrol reads the waypoint, its speed and
  // its stopping distance. Online both calls keep this order through the server.
  if (newState == StateEnemy::Patrol) SetWaypoint();
  if (!Room() || local) {
    ApplyState(newState);
    return;
  }
  const int key = KeyOf(newState);
  if (key == kNoKey) return;
  // Remembered only if the call was sent, so that WaitStep does not hold back for an echo that
  // cannot come.
  if (pv->Rpc(kSetStateRpc, engine::net::RpcTarget::AllViaServer, int32_t{key})) pendingKey_ = key;
}

void VorraxController::ApplyState(StateEnemy state) {
  // Makes the next RunStep run the entry, also when the state is the same as before.
  changeState = true;
  stateEnemy = state;
  // Patrol, rest and the train chase chase nobody. The target is let go as the state arrives,
  // not when its entry runs on the next frame, so that a target chosen by a call that arrives
  // after it, in the same order on every client, is kept everywhere.
  if (state == StateEnemy::Patrol || state == StateEnemy::Idle || state == StateEnemy::Train) {
    owner.clear();
  }
}

int VorraxController::GetIdWayPoint() {
  return waypoints::GetIdWayPoint(wayPoints, actualWaypoint);
}

void VorraxController::SetWaypoint() {
  const int id = GetIdWayPoint();
  if (Room()) {
    pv->Rpc(kSetWaypointRpc, engine::net::RpcTarget::AllViaServer, int32_t{id});
  } else {
    ApplyWaypoint(id);
  }
}

void VorraxController::ApplyWaypoint(int idWaypoint) {
  // Cleared first, so an id that Take refuses leaves no waypoint rather than the previous one.
  waypoint = {};
  const int index = waypoints::Take(wayPoints, idWaypoint, stopDistance, speedAgent);
  if (index < 0) return;
  waypoint = wayPoints[static_cast<size_t>(index)].point;
}

void VorraxController::SetPointAvailable(int idWaypoint) {
  waypoints::SetPointAvailable(wayPoints, idWaypoint, waypoints::Marks::First);
}

engine::Vec3 VorraxController::SphereCenter() const {
  return transform().TransformPoint(centerSphere);
}

void VorraxController::CheckTargetVisible() {
  const float now = clock().time();
  // While someone is chased no other player is looked for; this keeps the monster on one target.
  if (timePlayerCheck > now || ciego || !owner.empty()) {
    if (!owner.empty()) canSeeTarget = false;
    return;
  }
  // Set before the search, so a fruitless one waits as well. With timePlayer 0.5, a search at 12
  // allows the next at 12.5.
  timePlayerCheck = now + timePlayer;
  engine::Transform* found = FindPlayerInSphere();
  // A client whose own player rides the train nominates nobody.
  if (found && !LocalOnTrain() && Nominate(*found)) return;
  canSeeTarget = false;
}

engine::Transform* VorraxController::FindPlayerInSphere() const {
  return FindTaggedInSphere(context(), SphereCenter(), radio, layerHit, playerTag);
}

bool VorraxController::Nominate(engine::Transform& found) {
  if (Room()) {
    const auto* view = found.object().GetComponentInParent<engine::net::NetworkView>();
    const engine::net::Player* player = view ? view->ownerPlayer() : nullptr;
    const ManageGame* game = ManageGame::mg.get().get();
    // Someone the game does not know by name is not nominated, and the caller treats it as nobody
    // found.
    if (!player || !game || !game->GetPlayerByName(player->nickname)) return false;
    // Nothing changes here yet; owner and target wait for the call, so that all copies take them
    // in the same order.
    pv->Rpc(kSetTargetRpc, engine::net::RpcTarget::AllViaServer, player->nickname);
    return true;
  }
  owner = LocalName();
  target = engine::Ref<engine::Transform>(&found);
  canSeeTarget = true;
  Journal("detect", "player", owner);
  SetState(StateEnemy::Chase, false);
  return true;
}

bool VorraxController::PlayerVisible() const {
  if (!target || ciego) return false;
  // LocalOnTrain knows only this client's player, so the test counts only where this client
  // decides.
  if (IamControlingThis() && LocalOnTrain()) return false;
  // The player is lost at twice the detection radius: with radio 8, noticed within 8 but kept up
  // to 16. The gap stops the chase from flickering at the edge.
  return glm::distance(SphereCenter(), target->position()) <= 2 * radio;
}

void VorraxController::Ciego(bool b) {
  ciego = b;
}

void VorraxController::SetRadioSphere(float value) {
  // During the permanent train chase the given value is ignored.
  radio = unlimitedAttack ? kUnlimitedRadio : value;
}

void VorraxController::PlayerLeft(const engine::net::Player& player) {
  const bool cleared = !owner.empty() && owner == player.nickname;
  // Every copy forgets the player. This has to precede SetState, where an empty owner is what lets
  // the master decide.
  if (cleared) owner.clear();
  const engine::net::RoomClient* room = Room();
  if (!room || !room->IsMasterClient() || !owner.empty()) return;
  // The master decides again: for the chased player who left, or for a copy left waiting on a
  // decision of the master that left.
  if (cleared || (stateEnemy == StateEnemy::Wait && pendingKey_ == kNoKey)) {
    SetState(StateEnemy::Patrol, false);
  }
}

void VorraxController::TrainBookkeeping() {
  const float now = clock().time();
  if (timeChaseTrainCheck < now && !unlimitedAttack) {
    EndTrainChase();
    return;
  }
  const int riders = Riders();
  // amountDamage counts hits taken. With riders and no hit yet, the end moves along each frame: at
  // 100 with timeChaseTrain 30 it becomes 130. After a hit it stays put and the chase runs out.
  if (amountDamage <= 0 && riders > 0) {
    timeChaseTrainCheck = now + timeChaseTrain;
  } else if (unlimitedAttack) {
    radio = kUnlimitedRadio;
  } else {
    radio = riders > 0 ? kRidersRadio : kEmptyTrainRadio;
  }
  chaseTrain = true;
  // Arms the end sequence again for when this chase is over.
  executeEvent = false;
}

void VorraxController::EndTrainChase() {
  // Outside a train chase this method runs every frame; the flag limits the sequence to once.
  if (!executeEvent) {
    RunSequence(eventos_.get());
    executeEvent = true;
  }
  amountDamage = 0;
  chaseTrain = false;
  radio = originalRadio;
}

void VorraxController::ChaseTrain(bool unlimited) {
  engine::log::Info("ChaseTrain");
  engine::net::RoomClient* room = Room();
  if (!room) {
    StartTrainChase(unlimited);
  } else if (room->IsMasterClient()) {
    pv->Rpc(kSetTrainRpc, engine::net::RpcTarget::AllViaServer, unlimited);
  }
}

void VorraxController::StartTrainChase(bool unlimited) {
  // A permanent chase cannot be turned back into a timed one.
  if (unlimitedAttack) {
    radio = kUnlimitedRadio;
    return;
  }
  unlimitedAttack = unlimited;
  if (unlimitedAttack) radio = kUnlimitedRadio;
  // An empty train gets a third of the time: with timeChaseTrain 30, a chase started at 50 ends at
  // 80 with riders and at 60 without.
  timeChaseTrainCheck = clock().time() + (Riders() > 0 ? timeChaseTrain : timeChaseTrain / 3);
  Journal(unlimited ? "train chase for good" : "train chase");
}

void VorraxController::AttackTrain() {
  // A chased player comes first; the train is struck only while nobody is the owner.
  if (!IamControlingThis() || !owner.empty()) return;
  const float now = clock().time();
  if (now < timeAttackCheck) return;
  engine::log::Info("atacar tren");
  // Set as the strike is sent, not when the call returns, so the frames in between do not send
  // more.
  timeAttackCheck = now + timeAttack;
  if (Room()) {
    pv->Rpc(kAttackTrainRpc, engine::net::RpcTarget::AllViaServer);
    return;
  }
  Trigger("attack");
  StrikeTrain();
}

void VorraxController::StrikeTrain() {
  Journal("strike train");
  // Without a train the strike is still recorded but lands on nothing.
  if (tren) tren->DamageTrain(kTrainStrike);
}

void VorraxController::SetDamage(float damage) {
  // A hit on another enemy's collider is that enemy's.
  const ManageEvent* hub = ManageEvent::Hub();
  if (hub && hub->damageSource && !hub->damageSource->IsChildOf(transform())) return;
  // A single NaN would stay in actualDamage and spoil every later sum.
  if (!std::isfinite(damage) || damage <= 0) {
    engine::log::Warn("'{}' VorraxController: damage {} is no hit; ignored", object().name(),
                      damage);
    return;
  }
  actualDamage += damage;
  // With limitDamageToSend 10, hits of 4, 4 and 4 add up to 4, 8 and 12; the third sends all 12
  // and leaves 0.
  if (actualDamage < limitDamageToSend) return;
  // The amount leaves the accumulator as it is sent, so every hit counts once.
  const float amount = std::min(actualDamage, kMaxDamage);
  actualDamage -= amount;
  if (Room()) {
    pv->Rpc(kSetDamageRpc, engine::net::RpcTarget::AllViaServer, amount);
  } else {
    ApplyDamage(amount);
  }
}

void VorraxController::ApplyDamage(float damage) {
  // Counts hits, not their size; TrainBookkeeping stops extending the chase once it is above zero.
  amountDamage += 1;
  actualLife -= damage;
  // Being hit delays the next strike on player or train by a full timeAttack.
  timeAttackCheck = clock().time() + timeAttack;
  if (actualLife > 0) return;
  // Excess damage is not carried over: life 5 hit by 12 returns to fullLife, not to fullLife minus
  // 7.
  actualLife = fullLife;
  Trigger("hurt");
  Journal("hurt");
}

}  // namespace cumbre
