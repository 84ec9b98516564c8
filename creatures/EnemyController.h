#pragma once
// The chasing enemy: a simpler creature than the monster. It patrols its own ring of waypoints,
// rests at each, notices a player inside its detection sphere, runs to the player and stands
// facing the player while in reach (its strike there does nothing but wait for the next one),
// loses the player beyond 1.2 times its radius and, while a train chase lasts, runs after the
// locomotive and strikes it by raising the hub's AttackTrain, which the scene wires to the train.
//
// Online, every client runs its own copy and one client decides: the chased player's
// (`owner`) while someone is chased, else the master client. Decisions travel as remote calls
// to every client through the server; a copy takes a state or waypoint only from the client it
// sees deciding when the call arrives, and a target, a train chase or a train strike only from
// the master client. Between a decision and its echo the deciding copy waits (state Wait). When
// the chased player leaves, the master decides again.
#include <string>
#include <vector>

#include "creatures/CreatureCalls.h"
#include "creatures/StateEnemy.h"
#include "creatures/Waypoint.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/Limits.h"

namespace engine {
class NavAgent;
namespace net {
class NetworkView;
class RoomClient;
struct RpcCall;
struct Player;
}  // namespace net
}  // namespace engine

namespace cumbre {

class EnemyController : public engine::Component {
 public:
  // The remote calls, each on `pv` to every client through the server.
  static constexpr const char* kSetStateRpc = "SetStateRpc";
  static constexpr const char* kSetWaypointRpc = "SetWaypointRpc";
  static constexpr const char* kSetTargetRpc = "SetTargetRpc";
  static constexpr const char* kSetTrainRpc = "SetTrainRpc";
  static constexpr const char* kAttackTrainRpc = "AttackTrainRpc";
  static constexpr int kNoKey = -1;
  // A nickname longer than this is no player's and is dropped.
  static constexpr size_t kMaxNameLength = engine::net::kMaxNameLength;
  // The target is lost beyond this many detection radii.
  static constexpr float kLoseFactor = 1.2f;
  // The train run doubles the chase speed while farther than maxDistanceToIncrementSpeed, and
  // strikes within this distance of the locomotive.
  static constexpr float kSprintFactor = 2;
  static constexpr float kTrainStopDistance = 0.5f;

  // Scene fields.
  StateEnemy stateEnemy = StateEnemy::Patrol;
  std::vector<std::string> playerTag;
  engine::Ref<engine::net::NetworkView> pv;
  float timeToCalculatePath = 0.25f;
  float timeToChaseTrain = 3;
  float timeToWait = 2;
  float timeToCheck = 0.25f;
  float radio = 5;
  engine::LayerMask layerHit = engine::LayerMask::All();
  engine::Vec3 centerSphere{0, 1, 0};
  engine::Ref<engine::Transform> defaultTarget;
  float chaseSpeed = 3;
  float maxDistanceToIncrementSpeed = 6;
  float delayAttackTime = 3;
  float stopDistanceAttack = 3;
  float speedRotation = 5;
  std::vector<Waypoint> wayPoints{Waypoint{}, Waypoint{}};

  // State.
  float timeToChaseTrainCheck = 0;
  float timeToWaitCheck = 0;
  float stopDistance = 0;
  float delayAttackTimeCheck = 0;
  int actualWaypoint = -1;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> waypoint;
  bool changeState = false;
  bool canSeeTarget = false;
  bool chaseTrain = false;
  float timeCalculatePath = 0;
  float speed = 0;
  std::string owner;

  // Starts a train chase of timeToChaseTrain seconds from now. Online, only the master
  // client's counts.
  void ChaseTrain();
  int GetIdWayPoint();
  void SetPointAvailable(int idWaypoint);
  // Whether this client takes the enemy's decisions now.
  bool IamControllingThis() const;
  // The wire key of a state; kNoKey for one that is never sent.
  static int KeyOf(StateEnemy state);
  engine::NavAgent* navAgent() const { return agent_.get(); }

  void OnCreate() override;
  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<EnemyController>& t);

 private:
  // Online: the room this copy plays in; null in single-player.
  engine::net::RoomClient* Room() const;
  std::string LocalName() const;

  // Frame tick pieces.
  void RunStep(bool entering);
  void EnterPatrol();
  void PatrolStep();
  void EnterIdle();
  void IdleStep();
  void EnterChase();
  void ChaseStep();
  void AttackStep();
  void TrainStep();
  void LoseTarget(bool isMine);
  void StrikePlayer();

  // Decisions.
  void SetState(StateEnemy state, bool local);
  void ApplyState(StateEnemy state);
  void ChangeTo(StateEnemy state);
  void SetWaypoint();
  void ApplyWaypoint(int idWaypoint);
  bool CheckTargetVisible();
  engine::Transform* FindPlayerInSphere() const;
  bool Nominate(engine::Transform& found);
  bool PlayerVisible(bool& isMine) const;
  engine::Vec3 SphereCenter() const;
  void StartTrainChase();
  void AttackTrain();
  void PlayerLeft(const engine::net::Player& player);

  // Agent helpers.
  void SetDestination(const engine::Transform* to);
  void HeadFor(const engine::Transform* to);
  void Halt();
  void Resume(float agentSpeed, float stopping);
  bool Arrived(float stopping) const;
  void UpdateRotation(engine::Vec3 direction);
  void Journal(const char* key, const std::string& value) const;

  // Remote calls.
  void ListenRemoteCalls();
  void OnSetState(const engine::net::RpcCall& call);
  void OnSetWaypoint(const engine::net::RpcCall& call);
  void OnSetTarget(const engine::net::RpcCall& call);
  void OnSetTrain(const engine::net::RpcCall& call);
  void OnAttackTrain(const engine::net::RpcCall& call);
  void SetTarget(const std::string& namePlayer);
  // Whether a player of the room has that nickname.
  bool InRoom(const std::string& nickname) const;
  // Whether the call's sender decides for this copy now; else it is dropped.
  bool FromDecider(const engine::net::RpcCall& call);
  static bool StateOfKey(int key, StateEnemy& state);

  engine::Ref<engine::NavAgent> agent_;
  // The earliest next detection test.
  float timeCheck_ = 0;
  // The key of the state call this client sent and has not seen come back; kNoKey: none.
  int pendingKey_ = kNoKey;
  CreatureCalls calls_{"EnemyController"};
};

}  // namespace cumbre
