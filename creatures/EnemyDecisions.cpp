// The chasing enemy's decisions: the deciding client, state changes, the patrol ring, detection
// and the train chase; and its remote calls: who may send each, what each payload must hold,
// and what the receiver does.
#include <algorithm>
#include <cmath>
#include <utility>

#include "creatures/EnemyController.h"
#include "creatures/ListenCalls.h"
#include "creatures/Sight.h"
#include "creatures/WaypointRing.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"
#include "engine/nav/NavAgent.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

// The wire keys of the states. Attack is never sent: each copy steps between Chase and Attack
// by its own reach.
constexpr std::pair<int, StateEnemy> kEnemyStateDic[] = {
    {1, StateEnemy::Idle}, {2, StateEnemy::Patrol}, {3, StateEnemy::Chase},
    {4, StateEnemy::Hurt}, {5, StateEnemy::Wait},   {6, StateEnemy::Train}};

void RaiseAttackTrain() {
  ManageEvent::Emit(&ManageEvent::AttackTrain, "AttackTrain");
}

}  // namespace

int EnemyController::KeyOf(StateEnemy state) {
  for (const auto& [key, value] : kEnemyStateDic) {
    if (value == state) return key;
  }
  return kNoKey;
}

bool EnemyController::StateOfKey(int key, StateEnemy& state) {
  for (const auto& [k, value] : kEnemyStateDic) {
    if (k != key) continue;
    state = value;
    return true;
  }
  return false;
}

engine::net::RoomClient* EnemyController::Room() const {
  return pv ? SeatedRoom(context()) : nullptr;
}

std::string EnemyController::LocalName() const {
  const ManageGame* game = ManageGame::mg.get().get();
  return game ? game->playerName : std::string(ManageGame::kOfflineName);
}

bool EnemyController::IamControllingThis() const {
  const engine::net::RoomClient* room = Room();
  if (!room) return true;
  if (!owner.empty()) return owner == LocalName();
  return room->IsMasterClient();
}

// ---- states ----

void EnemyController::SetState(StateEnemy state, bool local) {
  engine::net::RoomClient* room = Room();
  if (room && !local && !IamControllingThis()) return;
  if (state == StateEnemy::Patrol) SetWaypoint();
  engine::log::Debug("wait");
  ChangeTo(StateEnemy::Wait);
  Halt();
  if (!room || local) {
    ApplyState(state);
    return;
  }
  const int key = KeyOf(state);
  if (key == kNoKey) return;
  if (pv->Rpc(kSetStateRpc, engine::net::RpcTarget::AllViaServer, int32_t{key})) pendingKey_ = key;
}

void EnemyController::ApplyState(StateEnemy state) {
  changeState = true;
  // Patrol, rest and the train run chase nobody. The player is let go as the state arrives, in
  // the server's order on every client, so that a target named after it is kept everywhere.
  if (state == StateEnemy::Patrol || state == StateEnemy::Idle || state == StateEnemy::Train) {
    owner.clear();
  }
  ChangeTo(state);
}

// ---- the ring ----

int EnemyController::GetIdWayPoint() {
  return waypoints::GetIdWayPoint(wayPoints, actualWaypoint);
}

void EnemyController::SetPointAvailable(int idWaypoint) {
  waypoints::SetPointAvailable(wayPoints, idWaypoint, waypoints::Marks::Every);
}

void EnemyController::SetWaypoint() {
  const int id = GetIdWayPoint();
  if (Room()) {
    pv->Rpc(kSetWaypointRpc, engine::net::RpcTarget::AllViaServer, int32_t{id});
  } else {
    ApplyWaypoint(id);
  }
}

void EnemyController::ApplyWaypoint(int idWaypoint) {
  waypoint = {};
  const int index = waypoints::Take(wayPoints, idWaypoint, stopDistance, speed);
  if (index < 0) return;
  // Every copy goes on round the ring from here, whichever client decides next.
  actualWaypoint = index;
  waypoint = wayPoints[static_cast<size_t>(index)].point;
}

// ---- detection ----

engine::Vec3 EnemyController::SphereCenter() const {
  return transform().TransformPoint(centerSphere);
}

bool EnemyController::CheckTargetVisible() {
  if (!IamControllingThis() || !owner.empty()) return false;
  const float now = clock().time();
  if (now < timeCheck_) return false;
  timeCheck_ = now + timeToCheck;
  engine::Transform* found = FindPlayerInSphere();
  canSeeTarget = found && Nominate(*found);
  return canSeeTarget && !Room();
}

engine::Transform* EnemyController::FindPlayerInSphere() const {
  return FindTaggedInSphere(context(), SphereCenter(), radio, layerHit, playerTag);
}

bool EnemyController::Nominate(engine::Transform& found) {
  if (!Room()) {
    target = engine::Ref<engine::Transform>(&found);
    return true;
  }
  // Online the player is named through the server; its client decides the chase as the name
  // comes back (SetTarget).
  const auto* view = found.object().GetComponentInParent<engine::net::NetworkView>();
  const engine::net::Player* player = view ? view->ownerPlayer() : nullptr;
  const ManageGame* game = ManageGame::mg.get().get();
  if (!player || !game || !game->GetPlayerByName(player->nickname)) return false;
  pv->Rpc(kSetTargetRpc, engine::net::RpcTarget::AllViaServer, player->nickname);
  return true;
}

bool EnemyController::PlayerVisible(bool& isMine) const {
  isMine = IamControllingThis();
  if (!target) return false;
  // The deciding client judges the distance; the other copies follow the target it named.
  if (!isMine) return true;
  return glm::distance(SphereCenter(), target->position()) <= radio * kLoseFactor;
}

void EnemyController::PlayerLeft(const engine::net::Player& player) {
  const bool cleared = !owner.empty() && owner == player.nickname;
  if (cleared) owner.clear();
  const engine::net::RoomClient* room = Room();
  if (!room || !room->IsMasterClient() || !owner.empty()) return;
  // The master decides again: for the chased player who left, or for a copy left waiting on a
  // decision of the master that left.
  if (cleared || (stateEnemy == StateEnemy::Wait && pendingKey_ == kNoKey)) {
    SetState(chaseTrain ? StateEnemy::Train : StateEnemy::Patrol, false);
  }
}

// ---- the train ----

void EnemyController::ChaseTrain() {
  engine::net::RoomClient* room = Room();
  if (!room) {
    StartTrainChase();
  } else if (room->IsMasterClient()) {
    pv->Rpc(kSetTrainRpc, engine::net::RpcTarget::AllViaServer);
  }
}

void EnemyController::StartTrainChase() {
  timeToChaseTrainCheck = clock().time() + timeToChaseTrain;
}

void EnemyController::AttackTrain() {
  const float now = clock().time();
  if (now < delayAttackTimeCheck) return;
  delayAttackTimeCheck = now + delayAttackTime;
  engine::net::RoomClient* room = Room();
  const ManageGame* game = ManageGame::mg.get().get();
  if (!room || !game || game->CantidadDeJugadores() < 2) {
    RaiseAttackTrain();
  } else if (room->IsMasterClient()) {
    pv->Rpc(kAttackTrainRpc, engine::net::RpcTarget::AllViaServer);
  }
}

// ---- remote calls ----

void EnemyController::ListenRemoteCalls() {
  if (!pv) return;
  using engine::RemoteSenders;
  ListenCalls(*pv, *this,
              {{kSetStateRpc, &EnemyController::OnSetState, RemoteSenders::View},
               {kSetWaypointRpc, &EnemyController::OnSetWaypoint, RemoteSenders::View},
               {kSetTargetRpc, &EnemyController::OnSetTarget, RemoteSenders::View},
               {kSetTrainRpc, &EnemyController::OnSetTrain, RemoteSenders::View},
               {kAttackTrainRpc, &EnemyController::OnAttackTrain, RemoteSenders::View}});
}

bool EnemyController::FromDecider(const engine::net::RpcCall& call) {
  return calls_.FromDecider(*this, Room(), call, owner);
}

void EnemyController::OnSetState(const engine::net::RpcCall& call) {
  const engine::Value* key = calls_.OneArgument(*this, call, IsIntValue);
  if (!key) return;
  // Whatever this client decided last has come back, or been overtaken: it may decide again.
  pendingKey_ = kNoKey;
  if (!FromDecider(call)) return;
  StateEnemy state;
  if (!StateOfKey(key->AsInt(), state)) return calls_.Drop(*this, call, "no state has that key");
  ApplyState(state);
}

void EnemyController::OnSetWaypoint(const engine::net::RpcCall& call) {
  const engine::Value* id = calls_.OneArgument(*this, call, IsIntValue);
  if (!id) return;
  if (!FromDecider(call)) return;
  if (!waypoints::Names(wayPoints, id->AsInt())) {
    return calls_.Drop(*this, call, "no waypoint has that id");
  }
  ApplyWaypoint(id->AsInt());
}

void EnemyController::OnSetTarget(const engine::net::RpcCall& call) {
  const std::string* name = calls_.Name(*this, call);
  if (!name) return;
  if (!SentByMaster(Room(), call)) {
    return calls_.Drop(*this, call, "only the master client names the target");
  }
  if (!InRoom(*name)) return calls_.Drop(*this, call, "no player of the room has that name");
  SetTarget(*name);
}

bool EnemyController::InRoom(const std::string& nickname) const {
  const engine::net::RoomClient* room = Room();
  if (!room) return false;
  const auto& players = room->Players();
  return std::any_of(players.begin(), players.end(),
                     [&](const engine::net::Player& p) { return p.nickname == nickname; });
}

void EnemyController::SetTarget(const std::string& namePlayer) {
  // The first player named is chased; the others named before the chase began are not.
  if (!owner.empty()) return;
  // Every copy takes the name, so that all see the same client deciding; a copy that does not
  // hold that player's character yet has no one to follow, and waits for the decisions.
  const ManageGame* game = ManageGame::mg.get().get();
  target = engine::Ref<engine::Transform>(game ? game->GetPlayerByName(namePlayer) : nullptr);
  owner = namePlayer;
  if (namePlayer != LocalName()) return;
  canSeeTarget = true;
  SetState(StateEnemy::Chase, false);
}

void EnemyController::OnSetTrain(const engine::net::RpcCall& call) {
  if (!calls_.NoArgument(*this, call)) return;
  if (!SentByMaster(Room(), call)) {
    return calls_.Drop(*this, call, "only the master client starts a train chase");
  }
  StartTrainChase();
}

void EnemyController::OnAttackTrain(const engine::net::RpcCall& call) {
  if (!calls_.NoArgument(*this, call)) return;
  if (!SentByMaster(Room(), call)) {
    return calls_.Drop(*this, call, "only the master client strikes the train");
  }
  RaiseAttackTrain();
}

}  // namespace cumbre
