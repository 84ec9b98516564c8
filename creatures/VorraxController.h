#pragma once
// The monster. It patrols a ring of waypoints, rests at each, notices players inside its
// detection sphere, chases and strikes one of them, gives up a player who rides the train and,
// while a train chase lasts, runs after the train and strikes it. It never dies: when its life
// runs out it plays its hurt animation and its life refills.
//
// Online, every client runs its own copy from the same state, target and waypoint, and one
// client decides: the client of the chased player (`owner`), or the master client while nobody
// is chased. Decisions travel as remote calls to every client in the server's one order; each
// copy takes a state, waypoint or train strike only from the client it sees deciding when the
// call arrives, a train chase only from the master client, and a target or damage from anyone.
// Between a decision and its echo the deciding copy waits (state Wait) and decides nothing new.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "creatures/CreatureCalls.h"
#include "creatures/StateEnemy.h"
#include "creatures/Waypoint.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/Limits.h"

namespace engine {
class Animator;
class NavAgent;
class Value;
namespace net {
class NetworkView;
class RoomClient;
struct RpcCall;
struct Player;
}  // namespace net
}  // namespace engine

namespace cumbre {

class ChaseSound;
class Eventos;
class TrainLink;

class VorraxController : public engine::Component {
 public:
  // The remote calls, each on `pv` to every client through the server.
  static constexpr const char* kSetStateRpc = "SetStateRpc";
  static constexpr const char* kSetWaypointRpc = "SetWaypointRpc";
  static constexpr const char* kSetTargetRpc = "SetTargetRpc";
  static constexpr const char* kSetTrainRpc = "SetTrainRpc";
  static constexpr const char* kAttackTrainRpc = "AttackTrainRpc";
  static constexpr const char* kSetDamageRpc = "SetDamageRpc";
  // The wire keys of the states; a state without a key is never sent.
  static constexpr int kNoKey = -1;
  // Detection radius during the permanent train chase, with riders and with an empty train.
  static constexpr float kUnlimitedRadio = 600;
  static constexpr float kRidersRadio = 75;
  static constexpr float kEmptyTrainRadio = 100;
  // Damage of one strike on the train.
  static constexpr float kTrainStrike = 20;
  // The distinct (sender, call name) pairs whose drops are logged; beyond, drops are silent.
  // A nickname longer than this is no player's and is dropped.
  static constexpr size_t kMaxNameLength = engine::net::kMaxNameLength;
  // One damage call carries at most this much; a larger amount is no turret's and is dropped.
  static constexpr float kMaxDamage = 100000;

  // Scene fields.
  StateEnemy stateEnemy = StateEnemy::Patrol;
  float speedRotation = 5;
  float stopDistanceAttack = 2;
  float stopDistanceAttackTrain = 3;
  float stopRotationDistance = 0.5f;
  float fuerzaAnim = 1;
  engine::Ref<engine::net::NetworkView> pv;
  std::vector<std::string> playerTag;
  engine::LayerMask layerHit = engine::LayerMask::All();
  float timeChaseTrain = 30;
  float timeIdle = 3;
  float chaseSpeed = 3;
  float maxDistanceToRun = 8;
  float timeAttack = 1.5f;
  float DamagePlayer = 10;
  float limitDamageToSend = 10;
  engine::Ref<engine::Transform> defaultTarget;
  engine::Ref<ChaseSound> chaseSound;
  engine::Ref<Eventos> startChaseEvt;
  engine::Ref<Eventos> stopChaseEvt;
  engine::Ref<Eventos> attackEvt;
  engine::Vec3 centerSphere{0, 1, 0};
  float radio = 8;
  float timePlayer = 0.5f;
  // Full life (scene field "life").
  float fullLife = 100;
  float dampTimeAnim = 0.1f;
  engine::Ref<engine::Animator> animController;
  std::vector<Waypoint> wayPoints{Waypoint{}, Waypoint{}};
  // The train this monster chases and strikes; none: nobody rides, strikes land on nothing.
  engine::Ref<TrainLink> tren;

  // State.
  std::string owner;
  bool canSeeTarget = false;
  bool useRoot = false;
  bool isChasing = false;
  bool unlimitedAttack = false;
  float timePlayerCheck = 0;
  float timeAttackCheck = 0;
  float actualLife = 100;
  float actualDamage = 0;
  int actualWaypoint = -1;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> waypoint;
  float stopDistance = 0;
  float speedAgent = 0;
  float timeIdleCheck = 0;
  float originalRadio = 0;
  bool executeEvent = false;
  bool changeState = false;
  bool chaseTrain = false;
  bool ciego = false;
  int amountDamage = 0;
  float timeChaseTrainCheck = 0;

  // Damage from the turret; accumulated up to `limitDamageToSend`, then applied everywhere.
  void SetDamage(float damage);
  // Blind: no detection, and the deciding client drops its target.
  void Ciego(bool b);
  // Starts a train chase; `unlimited` makes it last the rest of the game. Online, only the
  // master client's counts.
  void ChaseTrain(bool unlimited);
  void SetRadioSphere(float value);
  void SetPointAvailable(int idWaypoint);
  // The id of the next available waypoint of the ring; -1 with fewer than two or none free.
  int GetIdWayPoint();
  // Whether this client takes the monster's decisions now.
  bool IamControlingThis() const;
  // The wire key of a state; kNoKey for a state that is never sent.
  static int KeyOf(StateEnemy state);
  engine::NavAgent* navAgent() const { return agent_.get(); }

  void OnCreate() override;
  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void Tick() override;
  void OnRootMotion() override;

  static void Describe(engine::TypeBuilder<VorraxController>& t);

 private:
  // Online: the room this copy plays in; null in single-player.
  engine::net::RoomClient* Room() const;
  std::string LocalName() const;
  bool LocalOnTrain() const;
  int Riders() const;
  // A record of what the monster did; `key` names what `value` is (the player, the waypoint).
  void Journal(const char* action, const char* key = nullptr, const std::string& value = {}) const;

  // Frame tick pieces.
  void EndChaseSequence();
  void TrainBookkeeping();
  void EndTrainChase();
  void RunStep();
  void PatrolStep();
  void IdleStep();
  void WaitStep();
  void ChaseStep();
  void TrainStep();
  void EnterPatrol();
  void EnterIdle();
  void EnterChase();
  void EnterTrain();
  void StartChaseSequence();
  void StopMusic();
  void StrikeRange();
  void Run(float modifierSpeed);
  void StrikePlayer();

  void SetState(StateEnemy newState, bool local);
  void ApplyState(StateEnemy state);
  void SetWaypoint();
  void ApplyWaypoint(int idWaypoint);
  void CheckTargetVisible();
  engine::Transform* FindPlayerInSphere() const;
  bool Nominate(engine::Transform& found);
  bool PlayerVisible() const;
  engine::Vec3 SphereCenter() const;
  void AttackTrain();
  void StartTrainChase(bool unlimited);
  void ApplyDamage(float damage);
  void StrikeTrain();
  void PlayerLeft(const engine::net::Player& player);

  // Agent and animator helpers.
  void Halt();
  bool Arrived() const;
  void Resume(float speed, float stopping);
  void Locomotion(float value);
  void Trigger(const char* name);
  void UpdateRotation(engine::Vec3 direction, float modifierSpeed);
  static void RunSequence(Eventos* sequence);
  static bool StateOfKey(int key, StateEnemy& state);

  // Remote calls.
  void ListenRemoteCalls();
  void OnSetState(const engine::net::RpcCall& call);
  void OnSetWaypoint(const engine::net::RpcCall& call);
  void OnSetTarget(const engine::net::RpcCall& call);
  void OnSetTrain(const engine::net::RpcCall& call);
  void OnAttackTrain(const engine::net::RpcCall& call);
  void OnSetDamage(const engine::net::RpcCall& call);
  void SetTarget(const std::string& namePlayer);
  // Whether the call's sender decides for this copy now (the owner, else the master client);
  // else it is dropped.
  bool FromDecider(const engine::net::RpcCall& call);
  bool FromMaster(const engine::net::RpcCall& call) const;
  // Logs the first drop of each (sender, call name), as the view logs its refusals.
  void Drop(const engine::net::RpcCall& call, const char* why,
            engine::log::Level level = engine::log::Level::Warn);
  // The call's one argument when there is exactly one, of a kind `accepts` takes; else null,
  // with the call dropped.
  const engine::Value* OneArgument(const engine::net::RpcCall& call,
                                   bool (*accepts)(const engine::Value&));

  engine::Ref<engine::NavAgent> agent_;
  engine::Ref<Eventos> eventos_;
  // The key of the state call this client sent and has not seen come back; kNoKey: none.
  int pendingKey_ = kNoKey;
  CreatureCalls calls_{"VorraxController"};
};

}  // namespace cumbre
