/*
 * Runs the monster's frame: its state machine, steering, animation and strikes. Tick first closes
 * a finished chase, then updates the train chase, then runs the step of stateEnemy, preceded by
 * its entry when changeState is set. Steps move the agent and ask for a new state through
 * SetState, which passes through Wait. The steps run on every copy, while IamControlingThis limits
 * losing the player and dealing damage to the deciding client. OnRootMotion adds the animation's
 * displacement when the last step left useRoot on.
 */
#include "creatures/VorraxController.h"

#include <algorithm>
#include <cmath>

#include "creatures/ChaseSound.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/net/NetworkView.h"
#include "frame/Eventos.h"
#include "frame/ManageEvent.h"
#include "frame/TrainLink.h"

namespace cumbre {

namespace {

constexpr float kSprintFactor = 1.4f;
constexpr float kSprintLocomotion = 2;
constexpr float kRunLocomotion = 1.4f;
constexpr float kPatrolTurn = 0.8f;
constexpr float kStrikeTurn = 0.7f;
constexpr float kChaseTurn = 0.9f;
constexpr float kTrainTurn = 0.8f;
// The root displacement is applied only while the agent steers within this many degrees of
// straight ahead, scaled by fuerzaAnim × agent speed clamped to this range.
constexpr float kRootCone = 30;
constexpr float kRootScaleMin = 1;
constexpr float kRootScaleMax = 10;

}  // namespace

void VorraxController::OnCreate() {
  // Train chases overwrite radio; EndTrainChase restores it from this copy, so it has to be taken
  // before the first Tick.
  originalRadio = radio;
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  ListenRemoteCalls();
}

void VorraxController::OnStart() {
  actualLife = fullLife;
  agent_ = engine::Ref<engine::NavAgent>(GetComponent<engine::NavAgent>());
  eventos_ = engine::Ref<Eventos>(GetComponent<Eventos>());
  if (agent_) {
    // UpdateRotation turns the monster itself; with the agent turning it as well, the two would
    // compete.
    agent_->updateRotation = false;
  } else {
    engine::log::Error("'{}' VorraxController: no NavAgent on the object; the monster stands still",
                       object().name());
  }
  // While this is false, the next EndTrainChase runs the eventos_ sequence once.
  executeEvent = false;
}

void VorraxController::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->PlayerLeftRoom.AddListener(this, &VorraxController::PlayerLeft);
  hub->BlindEnemy.AddListener(this, &VorraxController::Ciego);
  hub->SetDamageEnemy.AddListener(this, &VorraxController::SetDamage);
}

// Mirrors OnActivate listener for listener; one added there needs its removal here, or the hub
// would keep a listener for an inactive monster.
void VorraxController::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->PlayerLeftRoom.RemoveListener(this, &VorraxController::PlayerLeft);
  hub->BlindEnemy.RemoveListener(this, &VorraxController::Ciego);
  hub->SetDamageEnemy.RemoveListener(this, &VorraxController::SetDamage);
}

void VorraxController::Tick() {
  // The steps and their helpers use agent_ without testing it; this return is what allows that.
  if (!agent_) return;
  EndChaseSequence();
  // Updated before the step, so that the step reads this frame's chaseTrain and radio.
  TrainBookkeeping();
  RunStep();
}

void VorraxController::EndChaseSequence() {
  // Chase and Train share one start and stop pair, so going straight from one to the other runs
  // neither. A Tick spent in Wait between them does end the chase.
  if (!isChasing || stateEnemy == StateEnemy::Chase || stateEnemy == StateEnemy::Train) return;
  RunSequence(stopChaseEvt.get());
  isChasing = false;
}

void VorraxController::RunStep() {
  const bool entering = changeState;
  // Cleared before the switch, because a step may call SetState and raise the flag again. Clearing
  // it afterwards would lose the entry of the new state.
  changeState = false;
  switch (stateEnemy) {
    case StateEnemy::Patrol:
      if (entering) EnterPatrol();
      PatrolStep();
      break;
    case StateEnemy::Idle:
      if (entering) EnterIdle();
      IdleStep();
      break;
    case StateEnemy::Wait:
      // SetState halts the agent itself and does not raise changeState, so a Wait begun there does
      // not depend on this entry.
      if (entering) Halt();
      WaitStep();
      break;
    case StateEnemy::Chase:
      if (entering) EnterChase();
      ChaseStep();
      break;
    case StateEnemy::Train:
      if (entering) EnterTrain();
      TrainStep();
      break;
    case StateEnemy::Attack:
    case StateEnemy::Hurt:
      break;
  }
}

void VorraxController::EnterPatrol() {
  // Both values come from the current waypoint, which SetState has chosen before the Patrol state
  // is applied.
  Resume(speedAgent, stopDistance);
  // Without a waypoint the agent gets no new destination.
  if (waypoint) agent_->SetDestination(waypoint->position());
  StopMusic();
  Journal("patrol", "waypoint", waypoint ? waypoint->object().name() : std::string());
}

void VorraxController::PatrolStep() {
  useRoot = true;
  Locomotion(1);
  UpdateRotation(agent_->desiredVelocity(), kPatrolTurn);
  // Arrival ends the step at once, so nobody is looked for in that frame; the rest that follows
  // does the looking.
  if (Arrived()) {
    SetState(StateEnemy::Idle, false);
    return;
  }
  CheckTargetVisible();
  if (chaseTrain || unlimitedAttack) SetState(StateEnemy::Train, false);
}

void VorraxController::EnterIdle() {
  Halt();
  // With timeIdle 3, a rest entered at 10 leads back to Patrol at 13.
  timeIdleCheck = clock().time() + timeIdle;
  StopMusic();
  useRoot = false;
  Journal("rest");
}

void VorraxController::IdleStep() {
  Locomotion(0);
  CheckTargetVisible();
  if (clock().time() >= timeIdleCheck) {
    SetState(StateEnemy::Patrol, false);
  } else if (chaseTrain || unlimitedAttack) {
    SetState(StateEnemy::Train, false);
  }
}

void VorraxController::WaitStep() {
  Locomotion(0);
  useRoot = false;
  CheckTargetVisible();
  // A decision of this client is on its way: the next one waits for it.
  if (pendingKey_ != kNoKey) return;
  if (canSeeTarget && (!Room() || owner == LocalName())) {
    SetState(StateEnemy::Chase, false);
  } else if (unlimitedAttack) {
    SetState(StateEnemy::Train, false);
  }
}

void VorraxController::EnterChase() {
  Resume(chaseSpeed, stopDistanceAttack);
  if (chaseSound) chaseSound->StartSound(owner);
  StartChaseSequence();
  Journal("chase", "player", owner);
}

void VorraxController::ChaseStep() {
  // Only the deciding client judges that the player is lost. The other copies keep following the
  // target until a state call tells them otherwise.
  if (IamControlingThis() && !PlayerVisible()) {
    Journal("lose", "player", owner);
    chaseTrain = false;
    SetState(unlimitedAttack ? StateEnemy::Train : StateEnemy::Patrol, false);
    return;
  }
  // Without a target there is no position to steer to, so this copy stands still but stays in
  // Chase.
  if (!target) {
    Halt();
    return;
  }
  agent_->SetDestination(target->position());
  // The remaining distance is compared only once the path is no longer pending, as in Arrived.
  if (agent_->pathPending()) return;
  if (agent_->remainingDistance() <= agent_->stoppingDistance) {
    StrikeRange();
  } else {
    Run(kChaseTurn);
  }
}

void VorraxController::StrikeRange() {
  // Stopping alone leaves the velocity as it was; it is zeroed as well so that the monster does
  // not slide into the player.
  Halt();
  agent_->SetVelocity({0, 0, 0});
  Locomotion(0);
  // Closer than this the monster keeps its bearing, since a tiny offset to the target would swing
  // it about. With the defaults it turns from 2 down to 0.5.
  if (agent_->remainingDistance() >= stopRotationDistance) {
    UpdateRotation(target->position() - transform().position(), kStrikeTurn);
  }
  useRoot = false;
  const float now = clock().time();
  // The cooldown is shared with AttackTrain and pushed back by ApplyDamage. With timeAttack 1.5, a
  // strike at 20 allows the next at 21.5.
  if (now < timeAttackCheck) return;
  // Every copy plays the attack, but only the deciding one emits the damage, so that one strike
  // does not count once per client.
  if (IamControlingThis()) StrikePlayer();
  RunSequence(attackEvt.get());
  timeAttackCheck = now + timeAttack;
  Trigger("attack");
}

void VorraxController::StrikePlayer() {
  engine::log::Info("atacando al jugador");
  Journal("strike", "player", owner);
  ManageEvent::Emit(&ManageEvent::AttackPlayer, "AttackPlayer", DamagePlayer,
                    transform().forward());
}

void VorraxController::Run(float modifierSpeed) {
  // With chaseSpeed 3 and maxDistanceToRun 8, a distance of 10 gives speed 4.2 and locomotion 2,
  // while 6 gives speed 3 and locomotion 1.4.
  const bool sprint = agent_->remainingDistance() > maxDistanceToRun;
  // Undoes the Halt of an earlier StrikeRange when the target moves out of reach again.
  agent_->SetStopped(false);
  agent_->speed = sprint ? chaseSpeed * kSprintFactor : chaseSpeed;
  Locomotion(sprint ? kSprintLocomotion : kRunLocomotion);
  UpdateRotation(agent_->desiredVelocity(), modifierSpeed);
  useRoot = true;
}

void VorraxController::EnterTrain() {
  Resume(chaseSpeed, stopDistanceAttackTrain);
  if (chaseSound) chaseSound->StartSound({});
  StartChaseSequence();
  Journal("train");
}

void VorraxController::TrainStep() {
  // Set again each frame, so a moving target is followed.
  if (defaultTarget) agent_->SetDestination(defaultTarget->position());
  if (!agent_->pathPending()) {
    agent_->SetStopped(false);
    if (Arrived()) {
      agent_->speed = 0;
      agent_->SetVelocity({0, 0, 0});
      Locomotion(0);
      // Asked for every frame while in reach; AttackTrain itself keeps the cooldown and decides
      // who may strike.
      AttackTrain();
      useRoot = false;
    } else {
      Run(kTrainTurn);
    }
  }
  if (!chaseTrain && !unlimitedAttack) SetState(StateEnemy::Patrol, false);
  // Looks for players after the return to Patrol: in single-player a player found here replaces
  // Patrol with Chase, and in the reverse order Patrol would clear the new owner.
  CheckTargetVisible();
}

void VorraxController::StartChaseSequence() {
  // Keeps the start sequence from running twice when Chase passes directly into Train;
  // EndChaseSequence resets the flag.
  if (isChasing) return;
  RunSequence(startChaseEvt.get());
  isChasing = true;
}

void VorraxController::StopMusic() {
  if (chaseSound) chaseSound->StopSound();
}

void VorraxController::OnRootMotion() {
  if (!useRoot || !animController || !agent_) return;
  const engine::AnimatorStateInfo info = animController->GetCurrentStateInfo(0);
  // Displacement from an animator state without one of these tags is ignored.
  if (!info.IsTag("root") && !info.IsTag("turnIdle") && !info.IsTag("locomotion")) return;
  const engine::Vec3 local = transform().InverseTransformDirection(agent_->desiredVelocity());
  // The angle is measured in the monster's own space, z ahead. A wish of (0.5, 0, 1) is about 27
  // degrees off and passes; (1, 0, 1) is 45 and is refused until UpdateRotation has turned the
  // monster.
  if (std::abs(glm::degrees(std::atan2(local.x, local.z))) > kRootCone) return;
  engine::log::Debug("is running");
  // With fuerzaAnim 1, speed 3 scales by 3, while speed 0.5 is raised to 1.
  const float scale = std::clamp(fuerzaAnim * agent_->speed, kRootScaleMin, kRootScaleMax);
  transform().SetPosition(transform().position() + animController->deltaPosition() * scale);
}

// Sets the speed to zero too, so restarting takes both SetStopped(false) and a new speed, as
// Resume and Run do.
void VorraxController::Halt() {
  agent_->SetStopped(true);
  agent_->speed = 0;
}

bool VorraxController::Arrived() const {
  // A pending path never counts as arrival, even if the distance already looks short enough.
  return agent_->remainingDistance() <= agent_->stoppingDistance && !agent_->pathPending();
}

void VorraxController::Resume(float speed, float stopping) {
  agent_->SetStopped(false);
  agent_->stoppingDistance = stopping;
  agent_->speed = speed;
}

void VorraxController::Locomotion(float value) {
  if (!animController || !animController->HasParameter("locomotion")) return;
  // Damped over dampTimeAnim by the frame's time, which is why the steps call this every frame
  // rather than once on entry.
  animController->SetFloat("locomotion", value, dampTimeAnim, clock().deltaTime());
}

void VorraxController::Trigger(const char* name) {
  if (animController && animController->HasParameter(name)) animController->SetTrigger(name);
}

void VorraxController::UpdateRotation(engine::Vec3 direction, float modifierSpeed) {
  // A zero direction (the agent standing, a target on the spot) has no bearing to turn to.
  const engine::Vec3 flat = engine::NormalizedOrZero({direction.x, 0, direction.z});
  if (flat == engine::Vec3(0, 0, 0)) return;
  // With speedRotation 5, modifier 0.9 and a frame of 0.02 s, t is 0.09. A frame of 0.5 s would
  // give 2.25, and the clamp keeps the turn from overshooting.
  const float t = std::clamp(speedRotation * modifierSpeed * clock().deltaTime(), 0.0f, 1.0f);
  transform().SetRotation(engine::Lerp(transform().rotation(), engine::LookRotation(flat), t));
}

void VorraxController::RunSequence(Eventos* sequence) {
  if (sequence) sequence->Accion();
}

void VorraxController::Journal(const char* action, const char* key,
                               const std::string& value) const {
  nlohmann::json fields{{"monster", object().name()}, {"action", action}};
  // Without a key the record holds just the monster and the action, whatever value says.
  if (key) fields[key] = value;
  context().journal().Record("monster", std::move(fields));
}

// Scenes reach members by the quoted names, which need not match the C++ ones: "life" sets
// fullLife, from which OnStart fills actualLife. Renaming a string breaks the scenes that use it.
void VorraxController::Describe(engine::TypeBuilder<VorraxController>& t) {
  t.Field("stateEnemy", &VorraxController::stateEnemy)
      .Field("speedRotation", &VorraxController::speedRotation)
      .Field("stopDistanceAttack", &VorraxController::stopDistanceAttack)
      .Field("stopDistanceAttackTrain", &VorraxController::stopDistanceAttackTrain)
      .Field("stopRotationDistance", &VorraxController::stopRotationDistance)
      .Field("fuerzaAnim", &VorraxController::fuerzaAnim)
      .Field("pv", &VorraxController::pv)
      .Field("playerTag", &VorraxController::playerTag)
      .Field("layerHit", &VorraxController::layerHit)
      .Field("timeChaseTrain", &VorraxController::timeChaseTrain)
      .Field("timeIdle", &VorraxController::timeIdle)
      .Field("chaseSpeed", &VorraxController::chaseSpeed)
      .Field("maxDistanceToRun", &VorraxController::maxDistanceToRun)
      .Field("timeAttack", &VorraxController::timeAttack)
      .Field("DamagePlayer", &VorraxController::DamagePlayer)
      .Field("limitDamageToSend", &VorraxController::limitDamageToSend)
      .Field("defaultTarget", &VorraxController::defaultTarget)
      .Field("chaseSound", &VorraxController::chaseSound)
      .Field("startChaseEvt", &VorraxController::startChaseEvt)
      .Field("stopChaseEvt", &VorraxController::stopChaseEvt)
      .Field("attackEvt", &VorraxController::attackEvt)
      .Field("centerSphere", &VorraxController::centerSphere)
      .Field("radio", &VorraxController::radio)
      .Field("timePlayer", &VorraxController::timePlayer)
      .Field("life", &VorraxController::fullLife)
      .Field("dampTimeAnim", &VorraxController::dampTimeAnim)
      .Field("animController", &VorraxController::animController)
      .Field("wayPoints", &VorraxController::wayPoints)
      .Field("tren", &VorraxController::tren);
  t.Method("SetDamage", &VorraxController::SetDamage)
      .Method("Ciego", &VorraxController::Ciego)
      .Method("ChaseTrain", &VorraxController::ChaseTrain)
      .Method("SetRadioSphere", &VorraxController::SetRadioSphere)
      .Method("SetPointAvailable", &VorraxController::SetPointAvailable);
}

}  // namespace cumbre
