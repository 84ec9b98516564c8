#pragma once
// The behaviour controller of a non-player character. Exactly one of its states is current;
// every change passes through the holding state (id 0) and is applied by the client that runs
// the character (single-player: this one; online: the owner's client, else the master client),
// through AIMultiplayer. It walks the character along navigation paths corner by corner with its
// own turning (or the animation's root motion), picks patrol waypoints and offers a sight test.
// Each change of the current state is a journal record "npc" (npc, from, to).
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creatures/Waypoint.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/nav/NavPath.h"

namespace engine {
class Animator;
class NavAgent;
namespace net {
struct Player;
}
}  // namespace engine

namespace cumbre {

class AIMultiplayer;
class NavMeshController;
class ObstacleController;
class SetPositionNpc;
class StateController;
class Vision;
class WayPoints;

class AIController : public engine::Component {
 public:
  // Scene fields.
  engine::Ref<engine::Transform> target;
  std::string owner;
  std::vector<engine::Ref<StateController>> states;
  std::vector<engine::Ref<ObstacleController>> obstacle;
  bool useSystemRoot = false;
  engine::Ref<engine::Animator> anim;
  float fuerzaRootPosition = 1;

  // Set by the states and the room.
  bool useRoot = false;
  bool masterClientSwitch = false;

  // Found on the same object at creation; each may be missing.
  engine::Ref<cumbre::Vision> vision;
  engine::Ref<NavMeshController> navMeshController;
  engine::Ref<AIMultiplayer> aiMultiplayer;
  engine::Ref<WayPoints> waypoints;
  engine::Ref<SetPositionNpc> setPositionNpc;
  engine::Ref<engine::NavAgent> agent;

  std::optional<Waypoint> SelectedWaypoint;
  engine::Ref<StateController> SelectedState;
  engine::Ref<StateController> actualState;
  std::deque<engine::Vec3> QueueCorners;
  engine::Vec3 pathCorner{0, 0, 0};
  engine::NavPath path;

  // The first state whose id is idState or, failing that test, whose object is named so; none
  // with a warning.
  StateController* GetState(int idState, std::string_view nameState) const;
  // The state with that id, or the one whose object has that name; none, quietly.
  StateController* FindState(int idState) const;
  StateController* FindStateNamed(std::string_view name) const;
  void SetState(int idState, bool local);
  // The scene's way to change state: a request of this client.
  void ChangeState(int idState) { SetState(idState, false); }
  // SetState to the state of that object name, when there is one.
  void SetStateNamed(std::string_view name);
  void ApplyState(int idState);
  bool IamControllingThis() const;

  // One frame of a walk to `location`; whether the character moves this frame. `arraive` is
  // set once the rest of the path is shorter than the stopping distance.
  bool MoveTo(engine::Vec3 location, bool& arraive, float moveSpeed, float turnSpeed,
              float StopDistance, std::string_view direction);
  // Turns towards `point` about the vertical only; `angle` is its bearing in the character's
  // frame afterwards (degrees, positive to the right).
  void RotateTo(engine::Vec3 point, float speed, float& angle);
  void TurnTo(float& angle, engine::Vec3 location, bool useRoot, float speed);

  // On the controlling client: the next waypoint of the ring, for every client.
  void SetWaypoint();
  void SetWaypoint(int idWaypoint);
  void SetOwner(const std::string& namePlayer);
  void ResetEnemy();
  void PlayerLeft(const engine::net::Player& player);
  void MasterClientSwitch(const engine::net::Player& player);
  void Posicionar();
  // The local player's nickname (single-player: the offline name).
  std::string LocalName() const;

  void OnCreate() override;
  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRootMotion() override;

  static void Describe(engine::TypeBuilder<AIController>& t);

 private:
  // Makes `next` the current state, recording the change, and enables it.
  void Become(StateController* next);
  // Walks the corners of `path`; false, turning in place, while the next one is behind.
  bool FollowCorners(float moveSpeed, float turnSpeed);
  // The manual moves "back", "left" and "right"; false for any other direction.
  bool ManualMove(std::string_view direction, float moveSpeed);
  void Journal(const StateController* from, const StateController* to) const;
};

}  // namespace cumbre
