/*
 * Runs a character as a set of states with one current at a time, and supplies the movement,
 * turning, waypoint and ownership services those states call. A state change is a request:
 * SetState stops the current state, parks the character in a holding state, and ApplyState later
 * installs the wanted one, either directly or when AIMultiplayer hands it back. Who may decide
 * follows from the owner name, or from the room's master client when there is no owner. Walking
 * recomputes the path on every call, turns towards its next corner, and then steps the agent or
 * leaves the step to the animation.
 */
#include "creatures/AIController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "creatures/AIMultiplayer.h"
#include "creatures/CreatureCalls.h"
#include "creatures/NavMeshController.h"
#include "creatures/ObstacleController.h"
#include "creatures/SetPositionNpc.h"
#include "creatures/StateController.h"
#include "creatures/Vision.h"
#include "creatures/WayPoints.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Journal.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

constexpr float kZeroDistance = 0.00001f;
constexpr float kBehind = 90;
constexpr float kRadiusMargin = 1.1f;

template <class T>
engine::Ref<T> Sibling(const engine::Component& c) {
  return engine::Ref<T>(c.GetComponent<T>());
}

// Bearing of a world direction in the frame of `t`: atan2(local x, local z), in degrees.
float Bearing(const engine::Transform& t, engine::Vec3 direction) {
  // Only the ratio of x to z matters, so the direction needs no normalising. Local (1, 0, 0) gives
  // 90, (-1, 0, 0) gives -90, and straight ahead gives 0.
  const engine::Vec3 local = t.InverseTransformDirection(direction);
  return glm::degrees(std::atan2(local.x, local.z));
}

// A rotation with only its vertical-axis part kept (x and z zeroed), normalised.
engine::Quat YawPart(engine::Quat q) {
  q.x = 0;
  q.z = 0;
  const float length = glm::length(q);
  // A rotation of half a turn about x or z has neither y nor w left, so its length is 0 and the
  // division must be avoided.
  return length > 0 ? q / length : engine::kIdentity;
}

}  // namespace

void AIController::OnCreate() {
  agent = Sibling<engine::NavAgent>(*this);
  vision = Sibling<cumbre::Vision>(*this);
  navMeshController = Sibling<NavMeshController>(*this);
  aiMultiplayer = Sibling<AIMultiplayer>(*this);
  waypoints = Sibling<WayPoints>(*this);
  setPositionNpc = Sibling<SetPositionNpc>(*this);
  masterClientSwitch = false;
  // The controller steers and moves the agent itself, by explicit steps.
  if (agent) agent->updateRotation = false;
}

void AIController::OnStart() {
  if (states.empty() || !states.front()) {
    engine::log::Warn("'{}' AIController: no hay estados disponibles, por favor agrega uno",
                      object().name());
    return;
  }
  // The local flag makes this client apply its first state itself, whoever controls the character
  // and without a remote call.
  SetState(states.front()->idState, true);
}

void AIController::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->PlayerLeftRoom.AddListener(this, &AIController::PlayerLeft);
  hub->SwitchMasterClient.AddListener(this, &AIController::MasterClientSwitch);
}

void AIController::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  // The same two listeners as in OnActivate are taken off, so that the hub does not call a
  // deactivated character.
  if (!hub) return;
  hub->PlayerLeftRoom.RemoveListener(this, &AIController::PlayerLeft);
  hub->SwitchMasterClient.RemoveListener(this, &AIController::MasterClientSwitch);
}

StateController* AIController::GetState(int idState, std::string_view nameState) const {
  for (const auto& state : states) {
    if (!state) continue;
    // Both tests are made on each entry in list order, so an earlier state with the right name
    // wins over a later one with the right id.
    if (state->idState == idState || state->object().name() == nameState) return state.get();
  }
  engine::log::Warn("'{}' AIController: this state does not exist {}", object().name(), idState);
  return nullptr;
}

StateController* AIController::FindState(int idState) const {
  for (const auto& state : states) {
    if (state && state->idState == idState) return state.get();
  }
  return nullptr;
}

StateController* AIController::FindStateNamed(std::string_view name) const {
  for (const auto& state : states) {
    if (state && state->object().name() == name) return state.get();
  }
  return nullptr;
}

void AIController::SetState(int idState, bool local) {
  // An unknown id is refused before anything is stopped, so a bad request leaves the current state
  // running.
  if (!FindState(idState)) {
    engine::log::Warn("'{}' AIController: this state does not exist {}", object().name(), idState);
    return;
  }
  if (StateController* current = actualState.get()) {
    if (current->idState == idState) {
      engine::log::Info("ya estamos ejecutando este estado");
      return;
    }
    current->StopState();
  }
  // The holding state while the change is on its way; a character without one holds nothing.
  StateController* holding = FindState(0);
  if (!holding) holding = FindStateNamed("");
  // Without a holding state this leaves no current state until ApplyState runs, so users of
  // actualState must expect it to be empty.
  Become(holding);
  if (aiMultiplayer) {
    // AIMultiplayer calls ApplyState back, inside this call for a local change or outside a shared
    // game, and otherwise when the remote call comes round from the server.
    aiMultiplayer->SetState(IamControllingThis(), local, idState);
  } else if (local || IamControllingThis()) {
    ApplyState(idState);
  }
}

void AIController::SetStateNamed(std::string_view name) {
  if (StateController* state = FindStateNamed(name)) SetState(state->idState, false);
}

void AIController::ApplyState(int idState) {
  // The old state, usually the holding one, has to be stopped before Become overwrites
  // actualState, since Become itself stops nothing. An id that is not in the list ends with no
  // current state.
  if (actualState) actualState->StopState();
  StateController* next = FindState(idState);
  Become(next);
  if (!next) return;
  SelectedState = engine::Ref<StateController>(next);
  engine::log::Info("estado {}", next->nameState);
}

void AIController::Become(StateController* next) {
  StateController* from = actualState.get();
  actualState = engine::Ref<StateController>(next);
  // Becoming the same state again writes no record, but the state is still enabled below.
  if (from != next) Journal(from, next);
  if (next) next->SetEnabled(true);
}

void AIController::Journal(const StateController* from, const StateController* to) const {
  auto name = [](const StateController* s) { return s ? s->nameState : std::string(); };
  nlohmann::json fields{{"npc", object().name()}, {"from", name(from)}, {"to", name(to)}};
  context().journal().Record("npc", std::move(fields));
}

bool AIController::IamControllingThis() const {
  const engine::net::RoomClient* room = SeatedRoom(context());
  if (!room) return true;
  // A named owner outranks the master client: while there is one, the master client answers false
  // here unless it is that owner.
  if (!owner.empty()) return owner == LocalName();
  return room->IsMasterClient();
}

std::string AIController::LocalName() const {
  const ManageGame* game = ManageGame::mg.get().get();
  return game ? game->playerName : std::string(ManageGame::kOfflineName);
}

// Meant to be called once per frame, as each call plans the path anew and moves by one frame's
// time. A false result means no step was taken, which covers a missing path, arrival and turning
// in place; arraive tells arrival from the others.
bool AIController::MoveTo(engine::Vec3 location, bool& arraive, float moveSpeed, float turnSpeed,
                          float StopDistance, std::string_view direction) {
  arraive = false;
  if (!agent) return false;
  if (direction == "back" || direction == "left" || direction == "right") {
    return ManualMove(direction, moveSpeed);
  }
  if (!navMeshController || !navMeshController->IsPathAvailable(location, path)) {
    engine::log::Warn("'{}' AIController: no hay camino", object().name());
    return false;
  }
  QueueCorners.clear();
  // Corner 0 is where the path starts, so walking aims from corner 1 on.
  if (path.corners.size() > 1) QueueCorners.assign(path.corners.begin() + 1, path.corners.end());
  // A stopping distance inside the agent's own radius is widened to just beyond it: radius 0.5
  // with a distance of 0.3 gives 0.55.
  if (StopDistance < agent->radius) StopDistance = agent->radius * kRadiusMargin;
  // Turning keeps pace with walking: at a move speed of 3, a turn speed of 4 is raised to 6.
  if (turnSpeed <= 2 * moveSpeed) turnSpeed = 2 * moveSpeed;
  // The length is measured along the path, so a goal close by in a straight line but a long way
  // round does not count as reached.
  if (StopDistance > path.Length()) {
    float angle = 0;
    RotateTo(location, turnSpeed, angle);
    arraive = true;
    return false;
  }
  return FollowCorners(moveSpeed, turnSpeed);
}

bool AIController::ManualMove(std::string_view direction, float moveSpeed) {
  const engine::Transform& t = transform();
  const engine::Vec3 along = direction == "back"   ? -t.forward()
                             : direction == "left" ? -t.right()
                                                   : t.right();
  agent->Move(along * moveSpeed * clock().deltaTime());
  return true;
}

bool AIController::FollowCorners(float moveSpeed, float turnSpeed) {
  if (!QueueCorners.empty()) {
    // MoveTo refills the queue before each call, so this takes the path's second corner every
    // frame and the later corners are not reached through the queue itself. With an empty queue
    // the previous pathCorner stays the aim.
    pathCorner = QueueCorners.front();
    QueueCorners.pop_front();
  }
  float angle = 0;
  RotateTo(pathCorner, turnSpeed, angle);
  // The angle is what remains after this frame's turn. At 120 degrees the character only turns; at
  // 80 it walks forward while still turning.
  if (angle > kBehind || angle < -kBehind) return false;
  // With root motion OnRootMotion moves the agent, so a step here would be added to the
  // animation's.
  if (useSystemRoot) return true;
  agent->Move(transform().forward() * moveSpeed * clock().deltaTime());
  return true;
}

void AIController::RotateTo(engine::Vec3 point, float speed, float& angle) {
  engine::Transform& t = transform();
  engine::Vec3 direction = point - t.position();
  direction.y = 0;
  // A point straight above or below leaves nothing after y is cleared, and normalising a zero
  // vector would give no usable direction.
  if (glm::length(direction) < kZeroDistance) {
    angle = 0;
    return;
  }
  direction = glm::normalize(direction);
  // The step is a share of the remaining turn, not a fixed angle: speed 5 over a 0.02 s frame
  // covers a tenth of what is left, so the turn slows as it closes in. The clamp keeps a long
  // frame from turning past the target.
  const float step = std::clamp(clock().deltaTime() * speed, 0.0f, 1.0f);
  t.SetRotation(
      engine::Slerp(YawPart(t.rotation()), YawPart(engine::LookRotation(direction)), step));
  angle = Bearing(t, direction);
}

void AIController::TurnTo(float& angle, engine::Vec3 location, bool useRootMotion, float speed) {
  angle = 0;
  if (!navMeshController || !navMeshController->IsPathAvailable(location, path)) return;
  if (path.corners.size() < 2) return;
  const engine::Vec3 corner = path.corners[1];
  // With root motion this bearing is the whole result and the turning is left to the animation.
  // Otherwise RotateTo turns the character and replaces it with the angle still left.
  angle = Bearing(transform(), corner - transform().position());
  if (!useRootMotion) RotateTo(corner, speed, angle);
}

void AIController::SetWaypoint() {
  // The choice comes back through the overload that takes an id, on this client alone or on every
  // client in the room.
  if (IamControllingThis() && aiMultiplayer) aiMultiplayer->SetWaypoint();
}

void AIController::SetWaypoint(int idWaypoint) {
  Waypoint* found = waypoints ? waypoints->GetWaypointById(idWaypoint) : nullptr;
  if (!found) {
    engine::log::Error("'{}' AIController: error no existe este waypoint con id: {}",
                       object().name(), idWaypoint);
    return;
  }
  SelectedWaypoint = *found;
  // Moving the target marker is optional: a waypoint without a point is still selected, but the
  // target stays where it was.
  if (target && found->point) target->SetPosition(found->point->position());
}

void AIController::SetOwner(const std::string& namePlayer) {
  // The first claim holds until ResetEnemy clears it. Online, claims arrive in the server's order,
  // so the copies settle on the same player.
  if (!owner.empty()) return;
  owner = namePlayer;
  if (!SeatedRoom(context()) || namePlayer == LocalName()) {
    engine::log::Info("hemos detectado a un jugador");
  }
}

void AIController::ResetEnemy() {
  // The owner has to be cleared before the state request: control then falls to the master client,
  // which can ask for "idle". With a departed player still named as owner, no remaining client
  // would count as the decider.
  owner.clear();
  engine::log::Info("no hay objetivo para charlar");
  SetStateNamed("idle");
}

void AIController::PlayerLeft(const engine::net::Player& player) {
  if (!owner.empty() && owner == player.nickname) ResetEnemy();
}

void AIController::MasterClientSwitch(const engine::net::Player&) {
  masterClientSwitch = true;
}

void AIController::Posicionar() {
  if (actualState) actualState->Posicionar();
}

void AIController::OnRootMotion() {
  if (!useSystemRoot || !useRoot || !anim || !agent) return;
  const engine::AnimatorStateInfo info = anim->GetCurrentStateInfo(0);
  // Only animations tagged "root" or "locomotion" may move the character; during others their
  // displacement is ignored.
  if (!info.IsTag("root") && !info.IsTag("locomotion")) return;
  // The delta is already one frame's displacement, so it is scaled by the strength factor and not
  // by the frame time.
  agent->Move(anim->deltaPosition() * fuerzaRootPosition);
}

void AIController::Describe(engine::TypeBuilder<AIController>& t) {
  t.Field("target", &AIController::target)
      .Field("owner", &AIController::owner)
      .Field("states", &AIController::states)
      .Field("obstacle", &AIController::obstacle)
      .Field("useSystemRoot", &AIController::useSystemRoot)
      .Field("anim", &AIController::anim)
      .Field("fuerzaRootPosition", &AIController::fuerzaRootPosition);
  t.Method("ChangeState", &AIController::ChangeState)
      .Method("Posicionar", &AIController::Posicionar)
      .Method("ResetEnemy", &AIController::ResetEnemy);
}

}  // namespace cumbre
