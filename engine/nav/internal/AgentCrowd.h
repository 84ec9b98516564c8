#pragma once
// The crowd that moves a navigation service's agents: DetourCrowd plus what our agents add to
// it (paths found at once when they are short, stopping distances, transforms kept in sync).
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <span>

#include "engine/core/Math.h"

namespace engine {

class NavMesh;
class NavAgent;

class AgentCrowd {
 public:
  AgentCrowd(NavMesh& mesh, int maxAgents);
  ~AgentCrowd();
  AgentCrowd(const AgentCrowd&) = delete;
  AgentCrowd& operator=(const AgentCrowd&) = delete;

  bool ready() const { return crowd_ != nullptr; }
  // Places the agent at its object's position; false when the crowd is full.
  bool Add(NavAgent& agent);
  void Remove(NavAgent& agent);

  bool SetDestination(NavAgent& agent, Vec3 target, Vec3& onMesh, int immediateBudget);
  void ResetPath(NavAgent& agent);
  bool Warp(NavAgent& agent, Vec3 position);
  void Move(NavAgent& agent, Vec3 offset);

  bool OnMesh(const NavAgent& agent) const;
  bool HasPath(const NavAgent& agent) const;
  bool PathPending(const NavAgent& agent) const;
  float RemainingDistance(const NavAgent& agent) const;
  Vec3 Position(const NavAgent& agent) const;
  Vec3 Velocity(const NavAgent& agent) const;
  Vec3 DesiredVelocity(const NavAgent& agent) const;
  void SetVelocity(NavAgent& agent, Vec3 velocity);

  // One frame: follows objects moved by others, applies the agents' settings, steps the crowd
  // and moves and turns the objects.
  void Update(std::span<NavAgent* const> agents, float dt);

 private:
  dtCrowdAgent& Agent(const NavAgent& agent) const;
  dtCrowdAgentParams Params(const NavAgent& agent, float maxSpeed) const;
  float BrakedSpeed(const NavAgent& agent) const;
  void FollowTransform(NavAgent& agent);
  void WriteTransform(NavAgent& agent, float dt);

  NavMesh& mesh_;
  dtCrowd* crowd_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
};

}  // namespace engine
