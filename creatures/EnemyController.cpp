/*
 * Runs the enemy's behaviour each frame and steers its nav agent. Tick works out whether a train
 * chase is on, takes the changeState flag and runs the step of the current state, which may ask
 * SetState for another. ApplyState raises that flag, so a state's entry work runs on the Tick
 * after it is applied. Online, a copy that does not decide runs the same steps, but SetState
 * ignores its shared changes and it holds until a call arrives.
 */
#include "creatures/EnemyController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Fields.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/net/NetworkView.h"
#include "frame/ManageEvent.h"

namespace cumbre {

namespace {

std::string_view EnemyStateName(StateEnemy state) {
  for (const auto& [name, value] : engine::EnumNames<StateEnemy>::values) {
    if (value == state) return name;
  }
  return "?";
}

}  // namespace

void EnemyController::OnCreate() {
  // A view assigned in the scene is kept. It must be found before ListenRemoteCalls, which
  // registers nothing without one; Room() is then null too, and the enemy decides for itself as in
  // single-player.
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  ListenRemoteCalls();
}

void EnemyController::OnStart() {
  agent_ = engine::Ref<engine::NavAgent>(GetComponent<engine::NavAgent>());
  if (!agent_) {
    engine::log::Error("'{}' EnemyController: no NavAgent on the object; the enemy stands still",
                       object().name());
  }
}

void EnemyController::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->PlayerLeftRoom.AddListener(this, &EnemyController::PlayerLeft);
  }
}

void EnemyController::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->PlayerLeftRoom.RemoveListener(this, &EnemyController::PlayerLeft);
  }
}

void EnemyController::Tick() {
  if (!agent_) return;
  chaseTrain = clock().time() <= timeToChaseTrainCheck;
  const bool entering = changeState;
  // Cleared before the step runs, because the step may itself apply a new state and raise the flag
  // again; clearing it afterwards would lose that state's entry work.
  changeState = false;
  RunStep(entering);
}

void EnemyController::RunStep(bool entering) {
  switch (stateEnemy) {
    case StateEnemy::Patrol:
      if (entering) EnterPatrol();
      return PatrolStep();
    case StateEnemy::Idle:
      if (entering) EnterIdle();
      return IdleStep();
    case StateEnemy::Chase:
      if (entering) EnterChase();
      return ChaseStep();
    case StateEnemy::Attack:
      if (entering) Halt();
      return AttackStep();
    case StateEnemy::Train:
      // The locomotive moves: the first frame heads for where it is now.
      if (entering) HeadFor(defaultTarget.get());
      return TrainStep();
    case StateEnemy::Hurt:
    case StateEnemy::Wait:
      return;
  }
}

void EnemyController::EnterPatrol() {
  Resume(speed, stopDistance);
  HeadFor(waypoint.get());
}

void EnemyController::PatrolStep() {
  if (Arrived(agent_->stoppingDistance)) {
    Halt();
    if (IamControllingThis()) SetState(StateEnemy::Idle, false);
    return;
  }
  // True only offline. Online the check merely sends the player's name, and the chase starts in
  // SetTarget when that name comes back.
  if (CheckTargetVisible()) SetState(StateEnemy::Chase, false);
}

void EnemyController::EnterIdle() {
  Halt();
  timeToWaitCheck = clock().time() + timeToWait;
}

void EnemyController::IdleStep() {
  if (!IamControllingThis()) return;
  if (CheckTargetVisible()) {
    SetState(StateEnemy::Chase, false);
    return;
  }
  if (clock().time() >= timeToWaitCheck) SetState(StateEnemy::Patrol, false);
  if (chaseTrain) SetState(StateEnemy::Train, false);
}

void EnemyController::EnterChase() {
  Resume(chaseSpeed, stopDistanceAttack);
  HeadFor(target.get());
}

void EnemyController::ChaseStep() {
  bool isMine = false;
  // With radio at 5 the deciding copy lets go beyond 6 (5 * 1.2); another copy fails this only
  // when it has no target.
  if (!PlayerVisible(isMine)) return LoseTarget(isMine);
  SetDestination(target.get());
  if (agent_->pathPending() || !agent_->hasPath()) return;
  if (agent_->remainingDistance() < stopDistanceAttack) SetState(StateEnemy::Attack, true);
}

void EnemyController::AttackStep() {
  bool isMine = false;
  if (!PlayerVisible(isMine)) return LoseTarget(isMine);
  // The enemy stands, but its path is still renewed so that remainingDistance shows when the
  // player moves off. By default Chase attacks below 3 and this goes back from 3 up, so no
  // distance suits both.
  SetDestination(target.get());
  if (!agent_->pathPending() && agent_->remainingDistance() >= stopDistanceAttack) {
    SetState(StateEnemy::Chase, true);
    return;
  }
  StrikePlayer();
  UpdateRotation(target->position() - transform().position());
}

void EnemyController::StrikePlayer() {
  // The strike does nothing to the player: the enemy only waits for the next one.
  const float now = clock().time();
  // AttackTrain shares this timer: with the default delay of 3, a strike here at 10 s holds back a
  // train strike until 13 s.
  if (now >= delayAttackTimeCheck) delayAttackTimeCheck = now + delayAttackTime;
}

// A copy that does not decide cannot use SetState, which returns early for it, so it enters Wait
// through ChangeTo and sends nothing.
void EnemyController::LoseTarget(bool isMine) {
  if (isMine) {
    SetState(chaseTrain ? StateEnemy::Train : StateEnemy::Patrol, false);
    return;
  }
  // The deciding client says where the enemy goes next.
  ChangeTo(StateEnemy::Wait);
  Halt();
}

void EnemyController::TrainStep() {
  // Speed returns to chaseSpeed each frame, so the sprint lasts only while the enemy is far: by
  // default it runs at 6 when 7 away and at 3 when 5 away. Within 0.5 it calls AttackTrain, which
  // spaces the strikes itself.
  Resume(chaseSpeed, kTrainStopDistance);
  SetDestination(defaultTarget.get());
  if (!agent_->pathPending() && agent_->hasPath()) {
    const float remaining = agent_->remainingDistance();
    if (remaining > maxDistanceToIncrementSpeed) {
      agent_->speed = chaseSpeed * kSprintFactor;
    } else if (remaining <= kTrainStopDistance) {
      AttackTrain();
    }
  }
  if (!chaseTrain) SetState(StateEnemy::Patrol, false);
}

// ---- agent ----

void EnemyController::SetDestination(const engine::Transform* to) {
  const float now = clock().time();
  // By default a request made at 10 s bars the next until 10.25 s. A call refused for a pending
  // path leaves the timer alone, so the next frame may try again.
  if (timeCalculatePath > now || !to || agent_->pathPending()) return;
  timeCalculatePath = now + timeToCalculatePath;
  // Nowhere on the mesh near it: the enemy stands rather than walk an old path.
  if (!agent_->SetDestination(to->position())) agent_->ResetPath();
}

void EnemyController::HeadFor(const engine::Transform* to) {
  // Zero lifts the wait between requests, so a state just entered can ask for its own path in the
  // same frame.
  timeCalculatePath = 0;
  if (!to) agent_->ResetPath();
  SetDestination(to);
}

void EnemyController::Halt() {
  agent_->SetStopped(true);
  agent_->speed = 0;
}

void EnemyController::Resume(float agentSpeed, float stopping) {
  agent_->SetStopped(false);
  agent_->speed = agentSpeed;
  agent_->stoppingDistance = stopping;
}

bool EnemyController::Arrived(float stopping) const {
  return !agent_->pathPending() && agent_->remainingDistance() <= stopping;
}

void EnemyController::UpdateRotation(engine::Vec3 direction) {
  const engine::Vec3 flat = engine::NormalizedOrZero({direction.x, 0, direction.z});
  if (flat == engine::Vec3(0, 0, 0)) return;
  // At speed 5 a 0.02 s frame covers 0.1 of the remaining turn; the clamp keeps a frame longer
  // than 0.2 s from overshooting.
  const float t = std::clamp(speedRotation * clock().deltaTime(), 0.0f, 1.0f);
  transform().SetRotation(engine::Lerp(transform().rotation(), engine::LookRotation(flat), t));
}

void EnemyController::ChangeTo(StateEnemy state) {
  if (stateEnemy == state) return;
  stateEnemy = state;
  Journal("state", std::string(EnemyStateName(state)));
}

void EnemyController::Journal(const char* key, const std::string& value) const {
  nlohmann::json fields{{"enemy", object().name()}, {key, value}};
  // ApplyState clears owner before ChangeTo, so its entries for Patrol, Idle and Train carry no
  // player.
  if (!owner.empty()) fields["player"] = owner;
  context().journal().Record("enemy", std::move(fields));
}

void EnemyController::Describe(engine::TypeBuilder<EnemyController>& t) {
  t.Field("stateEnemy", &EnemyController::stateEnemy)
      .Field("playerTag", &EnemyController::playerTag)
      .Field("pv", &EnemyController::pv)
      .Field("timeToCalculatePath", &EnemyController::timeToCalculatePath)
      .Field("timeToChaseTrain", &EnemyController::timeToChaseTrain)
      .Field("timeToWait", &EnemyController::timeToWait)
      .Field("timeToCheck", &EnemyController::timeToCheck)
      .Field("radio", &EnemyController::radio)
      .Field("layerHit", &EnemyController::layerHit)
      .Field("centerSphere", &EnemyController::centerSphere)
      .Field("defaultTarget", &EnemyController::defaultTarget)
      .Field("chaseSpeed", &EnemyController::chaseSpeed)
      .Field("maxDistanceToIncrementSpeed", &EnemyController::maxDistanceToIncrementSpeed)
      .Field("delayAttackTime", &EnemyController::delayAttackTime)
      .Field("stopDistanceAttack", &EnemyController::stopDistanceAttack)
      .Field("speedRotation", &EnemyController::speedRotation)
      .Field("wayPoints", &EnemyController::wayPoints);
  t.Method("ChaseTrain", &EnemyController::ChaseTrain)
      .Method("SetPointAvailable", &EnemyController::SetPointAvailable);
}

}  // namespace cumbre
