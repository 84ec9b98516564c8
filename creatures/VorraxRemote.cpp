// The monster's remote calls: who may send each, what each payload must hold, and what the
// receiver does.
#include <cmath>

#include "creatures/ListenCalls.h"
#include "creatures/VorraxController.h"
#include "creatures/WaypointRing.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/Eventos.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

using engine::Value;

// The wire keys of the states, in the order they are looked up.
constexpr std::pair<int, StateEnemy> kStateDic[] = {{1, StateEnemy::Idle},
                                                    {2, StateEnemy::Patrol},
                                                    {3, StateEnemy::Chase},
                                                    {5, StateEnemy::Wait},
                                                    {6, StateEnemy::Train}};

bool IsBool(const Value& v) {
  return v.kind() == Value::Kind::Bool;
}
bool IsNumber(const Value& v) {
  return v.kind() == Value::Kind::Float || v.kind() == Value::Kind::Int;
}

}  // namespace

// Searches the same table as StateOfKey in the other direction. A state without a row gives
// kNoKey, so callers can tell that it has no wire form.
int VorraxController::KeyOf(StateEnemy state) {
  for (const auto& [key, value] : kStateDic) {
    if (value == state) return key;
  }
  return kNoKey;
}

// The result must be checked before `state` is read, because a miss leaves it unassigned: key 4,
// for example, matches no row and returns false.
bool VorraxController::StateOfKey(int key, StateEnemy& state) {
  for (const auto& [k, value] : kStateDic) {
    if (k != key) continue;
    state = value;
    return true;
  }
  return false;
}

// Without a network view nothing is registered. The target and damage calls may come from anyone,
// so their handlers judge the payload alone, while the other four are limited here and then ask
// FromDecider or FromMaster as well.
void VorraxController::ListenRemoteCalls() {
  if (!pv) return;
  using engine::RemoteSenders;
  ListenCalls(*pv, *this,
              {{kSetStateRpc, &VorraxController::OnSetState, RemoteSenders::View},
               {kSetWaypointRpc, &VorraxController::OnSetWaypoint, RemoteSenders::View},
               {kSetTrainRpc, &VorraxController::OnSetTrain, RemoteSenders::View},
               {kAttackTrainRpc, &VorraxController::OnAttackTrain, RemoteSenders::View},
               {kSetTargetRpc, &VorraxController::OnSetTarget, RemoteSenders::Anyone},
               {kSetDamageRpc, &VorraxController::OnSetDamage, RemoteSenders::Anyone}});
}

const Value* VorraxController::OneArgument(const engine::net::RpcCall& call,
                                           bool (*accepts)(const Value&)) {
  return calls_.OneArgument(*this, call, accepts);
}

void VorraxController::Drop(const engine::net::RpcCall& call, const char* why,
                            engine::log::Level level) {
  calls_.Drop(*this, call, why, level);
}

// The current `owner` is part of the question, so who counts as the decider can change once
// SetTarget has recorded one.
bool VorraxController::FromDecider(const engine::net::RpcCall& call) {
  return calls_.FromDecider(*this, Room(), call, owner);
}

bool VorraxController::FromMaster(const engine::net::RpcCall& call) const {
  return SentByMaster(Room(), call);
}

// A malformed payload returns before pendingKey_ is touched. A well-formed one clears it even if
// the sender is then refused or the key names no state, so the clearing has to stay between the
// two checks.
void VorraxController::OnSetState(const engine::net::RpcCall& call) {
  const Value* key = OneArgument(call, IsIntValue);
  if (!key) return;
  // Whatever this client decided last has come back, or been overtaken: it may decide again.
  pendingKey_ = kNoKey;
  if (!FromDecider(call)) return;
  StateEnemy state;
  if (!StateOfKey(key->AsInt(), state)) return Drop(call, "no state has that key");
  ApplyState(state);
}

void VorraxController::OnSetWaypoint(const engine::net::RpcCall& call) {
  const Value* id = OneArgument(call, IsIntValue);
  if (!id) return;
  if (!FromDecider(call)) return;
  const int value = id->AsInt();
  // Names also accepts kNone, so -1 passes through to ApplyWaypoint as "go nowhere"; any other id
  // must belong to an entry of wayPoints.
  if (!waypoints::Names(wayPoints, value)) return Drop(call, "no waypoint has that id");
  ApplyWaypoint(value);
}

void VorraxController::OnSetTarget(const engine::net::RpcCall& call) {
  if (const std::string* name = calls_.Name(*this, call)) SetTarget(*name);
}

// The first claim wins: once `owner` is set, later names are ignored. A name that finds no player
// leaves `owner` empty, so a later call can still claim the creature.
void VorraxController::SetTarget(const std::string& namePlayer) {
  if (!owner.empty()) return;
  const ManageGame* game = ManageGame::mg.get().get();
  target = engine::Ref<engine::Transform>(game ? game->GetPlayerByName(namePlayer) : nullptr);
  if (!target) return;
  owner = namePlayer;
  Journal("detect", "player", owner);
  // Every receiver that finds the player records the target and owner, but just the client whose
  // own player was named goes on to see it and start the chase.
  if (namePlayer != LocalName()) return;
  engine::log::Info("veo al jugador");
  canSeeTarget = true;
  SetState(StateEnemy::Chase, false);
}

void VorraxController::OnSetTrain(const engine::net::RpcCall& call) {
  const Value* unlimited = OneArgument(call, IsBool);
  if (!unlimited) return;
  // The sender must be the master client whoever `owner` is, since FromMaster, unlike FromDecider,
  // does not take it into account.
  if (!FromMaster(call)) return Drop(call, "only the master client starts a train chase");
  StartTrainChase(unlimited->AsBool());
}

void VorraxController::OnAttackTrain(const engine::net::RpcCall& call) {
  if (!call.args.empty()) return Drop(call, "the call takes no argument");
  if (!FromDecider(call)) return;
  RunSequence(attackEvt.get());
  Trigger("attack");
  StrikeTrain();
}

void VorraxController::OnSetDamage(const engine::net::RpcCall& call) {
  const Value* damage = OneArgument(call, IsNumber);
  if (!damage) return;
  const float amount = damage->AsFloat();
  // NaN fails every comparison, so the two range tests alone would let it through; isfinite is
  // what stops it. Zero and negative amounts are dropped, and exactly kMaxDamage still passes.
  if (!std::isfinite(amount) || amount <= 0 || amount > kMaxDamage) {
    return Drop(call, "the damage is not a finite amount in range");
  }
  ApplyDamage(amount);
}

}  // namespace cumbre
