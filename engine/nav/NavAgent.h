#pragma once
// A character that walks the navmesh: give it a destination and the navigation service moves
// it along its path at the frame rate (in the frame's animation stage), steering around the
// other agents. The public fields are scene values; the game may change them at any time and
// the next frame uses them.
//
// Reading the path state:
// - pathPending() is true from a SetDestination whose search did not finish at once (a long
//   path) until the service finishes it on a later frame.
// - remainingDistance() is the distance left along the path to its end (the destination, or
//   for a partial path the reachable point nearest to it). With no path (no destination yet,
//   after ResetPath or Warp, or with the agent off the mesh) it reads 0. While a path is
//   pending it reads the straight-line distance from the agent to the destination: never the
//   stale length of an older path, and never "arrived" while the destination is farther away.
// - The agent stops once its remaining distance is at most stoppingDistance: it brakes so that
//   it comes to rest a little inside that distance, so `remainingDistance() <= stoppingDistance`
//   holds once it has stopped.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/fwd.h"

namespace engine {

class Navigation;
class AgentCrowd;

class NavAgent : public Component {
 public:
  float speed = 3.5f;           // m/s
  float angularSpeed = 120.0f;  // degrees per second, when it turns its object
  float acceleration = 8.0f;    // m/s²
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  // Whether the service moves and turns the object; when off, the agent still simulates its
  // next position, which the object may follow or not.
  bool updatePosition = true;
  bool updateRotation = true;

  static void Describe(TypeBuilder<NavAgent>& t);

  // Heads for the mesh point nearest to `target`. False, keeping the current path, when the
  // agent is not on the mesh or no mesh lies near the target.
  bool SetDestination(Vec3 target);
  // The destination on the mesh, once one was set (else the agent's position).
  Vec3 destination() const;
  void ResetPath();
  bool hasPath() const;
  bool pathPending() const;
  float remainingDistance() const;

  // A stopped agent keeps its path but brakes to a halt; resuming walks on.
  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }

  Vec3 velocity() const;
  // Replaces the current velocity (the agent then accelerates back to its steering).
  void SetVelocity(Vec3 velocity);
  // The velocity the agent steers for, before acceleration limits.
  Vec3 desiredVelocity() const;

  // Moves the agent by `offset`, sliding along the mesh edges; the path is kept.
  void Move(Vec3 offset);
  // Teleports to the mesh point nearest to `position`, dropping the path. False when no mesh
  // lies near it.
  bool Warp(Vec3 position);
  // The simulated position: the object's position unless updatePosition is off.
  Vec3 nextPosition() const;
  // Moves the simulated position towards `position` along the mesh, as Move does.
  void SetNextPosition(Vec3 position);
  bool isOnNavMesh() const;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  friend class Navigation;
  friend class AgentCrowd;

  // The crowd walking this agent, nullptr when it is not placed on a mesh.
  AgentCrowd* crowd() const;

  Navigation* navigation_ = nullptr;
  int slot_ = -1;  // the agent's place in the crowd, -1 when it is not on the mesh
  bool stopped_ = false;
  bool hasDestination_ = false;
  Vec3 destination_{0, 0, 0};
  uint64_t writtenVersion_ = 0;  // the transform's version after the service last moved it
  Vec3 writtenPosition_{0, 0, 0};
};

}  // namespace engine
