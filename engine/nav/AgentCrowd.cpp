/*
 * Walks agents over a navmesh by means of a Detour crowd, in which slot_ is an agent's index.
 * Update runs a frame in a fixed order: it takes over moves that other code made to the objects,
 * hands the crowd each agent's size and a speed capped for braking, steps the crowd once, and
 * writes the results back to the transforms. The transform version and position noted after a
 * write tell the next frame whether somebody else has moved the object since. Destinations, warps
 * and direct moves change the crowd's records at once, between steps.
 */
#include "engine/nav/internal/AgentCrowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/internal/DetourMesh.h"

namespace engine {

namespace {

// The crowd's corridors hold 256 polygons; a longer path is walked in pieces.
constexpr int kCorridorPolys = 255;
// Agents placed with this radius in mind are found on the mesh within twice it around them.
constexpr float kMaxAgentRadius = 2.0f;
// Agents brake to rest this far inside their stopping distance, so that they do arrive.
constexpr float kArrivalSlack = 0.05f;
// A move of the object by something else longer than this is a teleport, not a slide.
constexpr float kMaxFollowSlide = 1.0f;

Vec3 ToVec(const float* v) {
  return Vec3(v[0], v[1], v[2]);
}

// The crowd still owes a path in these three states: just asked for, waiting for room in the path
// queue, or waiting for the queue's result.
bool Pending(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

AgentCrowd::AgentCrowd(NavMesh& mesh, int maxAgents) : mesh_(mesh) {
  crowd_ = dtAllocCrowd();
  query_ = dtAllocNavMeshQuery();
  // The tests run left to right, so neither init is reached with a null pointer. Failure of either
  // leaves crowd_ null, while query_ is kept until the destructor.
  if (!crowd_ || !query_ || !crowd_->init(maxAgents, kMaxAgentRadius, mesh.impl().mesh) ||
      dtStatusFailed(query_->init(mesh.impl().mesh, kMaxSearchNodes))) {
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
  }
}

AgentCrowd::~AgentCrowd() {
  dtFreeCrowd(crowd_);
  dtFreeNavMeshQuery(query_);
}

// Needs a slot_ of at least 0. The reference is to the crowd's own record, so writing through it
// changes the simulation, even from a const method.
dtCrowdAgent& AgentCrowd::Agent(const NavAgent& agent) const {
  return *crowd_->getEditableAgent(agent.slot_);
}

dtCrowdAgentParams AgentCrowd::Params(const NavAgent& a, float maxSpeed) const {
  dtCrowdAgentParams p{};
  // Scene values may be negative. A radius or speed of 0 is acceptable to the crowd, but a height
  // must be above 0, hence the different floor.
  p.radius = std::max(0.0f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, maxSpeed);
  // Both ranges grow with the radius: 0.5 m looks for neighbours within 6 m and for path shortcuts
  // within 15 m. The floor of 0.1 keeps the second above zero when the radius is 0.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = std::max(0.1f, p.radius * 30.0f);
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 3;
  // Filter 0 is also the one that SetDestination, Move and RemainingDistance pass, so searching
  // and steering agree on which polygons can be walked.
  p.queryFilterType = 0;
  return p;
}

// addAgent gives -1 when the crowd is full, and this then returns false. An agent with no mesh
// near it still gets a slot, but in the invalid state that OnMesh tests for. Noting the version
// here keeps the first Update from taking the object's placement for a move by other code.
bool AgentCrowd::Add(NavAgent& agent) {
  const Vec3 position = agent.transform().position();
  const dtCrowdAgentParams params = Params(agent, agent.speed);
  agent.slot_ = crowd_->addAgent(&position.x, &params);
  agent.writtenVersion_ = agent.transform().worldVersion();
  agent.writtenPosition_ = position;
  return agent.slot_ >= 0;
}

void AgentCrowd::Remove(NavAgent& agent) {
  if (agent.slot_ >= 0) crowd_->removeAgent(agent.slot_);
  agent.slot_ = -1;
}

bool AgentCrowd::OnMesh(const NavAgent& agent) const {
  return agent.slot_ >= 0 && Agent(agent).state != DT_CROWDAGENT_STATE_INVALID;
}

// Searches at once for up to immediateBudget iterations and installs a finished result in the
// agent's record by hand; otherwise the crowd runs its own search during later updates. Both early
// returns come before the agent is touched, so its old path survives them.
bool AgentCrowd::SetDestination(NavAgent& agent, Vec3 target, Vec3& onMesh, int immediateBudget) {
  if (!OnMesh(agent)) return false;
  const NavMesh::Impl& m = mesh_.impl();
  const dtPolyRef targetRef = m.NearestPoly(target, onMesh);
  if (!targetRef) return false;
  dtCrowdAgent& ag = Agent(agent);
  // Finish the search now when it is short, so the game sees the path in the same frame;
  // a longer one is left to the crowd's queue and stays pending meanwhile.
  const dtQueryFilter* filter = crowd_->getFilter(0);
  // The corridor begins with the polygon the agent stands on, so no lookup is needed for the start
  // of the search.
  query_->initSlicedFindPath(ag.corridor.getFirstPoly(), targetRef, ag.npos, &onMesh.x, filter);
  const dtStatus searched = query_->updateSlicedFindPath(std::max(0, immediateBudget), nullptr);
  dtPolyRef path[kCorridorPolys];
  int count = 0;
  // A search that ran out of budget, failed or came back empty is dropped here, and the crowd
  // starts afresh from the same target.
  if (!dtStatusSucceed(searched) ||
      dtStatusFailed(query_->finalizeSlicedFindPath(path, &count, kCorridorPolys)) || count == 0) {
    return crowd_->requestMoveTarget(agent.slot_, targetRef, &onMesh.x);
  }
  Vec3 end = onMesh;
  // An unreachable target gives a path to the closest polygon found, and one beyond 255 polygons
  // is cut short. In both cases the last polygon is not the target's, so the corridor's end is
  // pulled onto that last polygon, where it has to lie.
  const bool partial = path[count - 1] != targetRef;
  if (partial) query_->closestPointOnPoly(path[count - 1], &onMesh.x, &end.x, nullptr);
  ag.corridor.setCorridor(&end.x, path, count);
  ag.boundary.reset();
  ag.partial = partial;
  // The record keeps the wanted target even for a partial path; only the corridor ends at the
  // reachable point.
  ag.targetRef = targetRef;
  dtVcopy(ag.targetPos, &onMesh.x);
  // Lets go of an earlier queued search, so that its late result does not replace this path.
  ag.targetPathqRef = DT_PATHQ_INVALID;
  ag.targetReplan = false;
  ag.targetReplanTime = 0;
  ag.targetState = DT_CROWDAGENT_TARGET_VALID;
  return true;
}

void AgentCrowd::ResetPath(NavAgent& agent) {
  if (agent.slot_ >= 0) crowd_->resetMoveTarget(agent.slot_);
}

// Removes the agent and adds it again at the snapped point, which clears its path and velocity and
// may change slot_. The mesh lookup comes first, so a miss leaves the agent where it was.
bool AgentCrowd::Warp(NavAgent& agent, Vec3 position) {
  Vec3 onMesh;
  if (agent.slot_ < 0 || !mesh_.impl().NearestPoly(position, onMesh)) return false;
  crowd_->removeAgent(agent.slot_);
  const dtCrowdAgentParams params = Params(agent, agent.speed);
  agent.slot_ = crowd_->addAgent(&onMesh.x, &params);
  // The version is read after SetPosition; read before, the next Update would take this very write
  // for a move by other code.
  if (agent.updatePosition) {
    agent.transform().SetPosition(onMesh);
    agent.writtenVersion_ = agent.transform().worldVersion();
    agent.writtenPosition_ = onMesh;
  }
  return agent.slot_ >= 0;
}

void AgentCrowd::Move(NavAgent& agent, Vec3 offset) {
  if (!OnMesh(agent)) return;
  dtCrowdAgent& ag = Agent(agent);
  const Vec3 target = ToVec(ag.npos) + offset;
  // The slide may end short of the target and takes its height from the mesh, so npos is copied
  // back from the corridor. The two must agree, or the next step would start from a place the
  // corridor does not know.
  ag.corridor.movePosition(&target.x, query_, crowd_->getFilter(0));
  dtVcopy(ag.npos, ag.corridor.getPos());
  if (agent.updatePosition) {
    agent.transform().SetPosition(ToVec(ag.npos));
    agent.writtenVersion_ = agent.transform().worldVersion();
    agent.writtenPosition_ = ToVec(ag.npos);
  }
}

bool AgentCrowd::HasPath(const NavAgent& agent) const {
  if (!OnMesh(agent)) return false;
  const dtCrowdAgent& ag = Agent(agent);
  return ag.targetState == DT_CROWDAGENT_TARGET_VALID || Pending(ag);
}

bool AgentCrowd::PathPending(const NavAgent& agent) const {
  return OnMesh(agent) && Pending(Agent(agent));
}

// Adds up the segments from the agent through the corners of its path. An agent standing at the
// end has no corners left, and the sum is 0.
float AgentCrowd::RemainingDistance(const NavAgent& agent) const {
  if (!OnMesh(agent)) return 0;
  dtCrowdAgent& ag = Agent(agent);
  if (Pending(ag)) return dtVdist(ag.npos, ag.targetPos);
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
  // The corridor's next corners usually reach the end; otherwise walk the whole corridor.
  float corners[DT_CROWDAGENT_MAX_CORNERS * 3];
  unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
  dtPolyRef refs[DT_CROWDAGENT_MAX_CORNERS];
  int count = ag.corridor.findCorners(corners, flags, refs, DT_CROWDAGENT_MAX_CORNERS, query_,
                                      crowd_->getFilter(0));
  std::vector<float> full;
  const float* points = corners;
  // Without the end flag the last corner is only as far as the small array reached. The full path
  // then needs room for its polygons plus two points: 10 polygons give 12 points, or 36 floats.
  // Its first point is the agent's own place, which adds practically no length.
  if (count > 0 && !(flags[count - 1] & DT_STRAIGHTPATH_END)) {
    full.resize((ag.corridor.getPathCount() + 2) * 3);
    query_->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(),
                             ag.corridor.getPathCount(), full.data(), nullptr, nullptr, &count,
                             ag.corridor.getPathCount() + 2);
    points = full.data();
  }
  float distance = 0;
  const float* from = ag.npos;
  for (int i = 0; i < count; ++i) {
    distance += dtVdist(from, &points[i * 3]);
    from = &points[i * 3];
  }
  return distance;
}

// This and the two getters below read the crowd's record directly, so they need a slot;
// NavAgent::crowd() withholds the crowd from agents without one.
Vec3 AgentCrowd::Position(const NavAgent& agent) const {
  return ToVec(Agent(agent).npos);
}
Vec3 AgentCrowd::Velocity(const NavAgent& agent) const {
  return ToVec(Agent(agent).vel);
}
Vec3 AgentCrowd::DesiredVelocity(const NavAgent& agent) const {
  return ToVec(Agent(agent).dvel);
}

void AgentCrowd::SetVelocity(NavAgent& agent, Vec3 velocity) {
  dtVcopy(Agent(agent).vel, &velocity.x);
}

// The speed that lets the agent come to rest just inside its stopping distance.
float AgentCrowd::BrakedSpeed(const NavAgent& agent) const {
  if (agent.stopped_) return 0;
  const dtCrowdAgent& ag = Agent(agent);
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return agent.speed;
  const float remaining = RemainingDistance(agent);
  // Returning here also keeps gap from going negative under the root. With a stopping distance of
  // 0 the formula reaches 0 by itself at the path's end.
  if (remaining <= agent.stoppingDistance && agent.stoppingDistance > 0) return 0;
  const float gap = remaining - std::max(0.0f, agent.stoppingDistance - kArrivalSlack);
  // From v² = 2·a·d: with acceleration 8, stopping distance 2 and 2.2 m remaining, the gap is 2.2
  // - 1.95 = 0.25 m and the speed sqrt(4) = 2 m/s.
  return std::min(agent.speed, std::sqrt(2.0f * std::max(0.0f, agent.acceleration) * gap));
}

// Something else moved the object (root motion, a script): the agent follows it, sliding along
// the mesh for a small move, or jumping there for a teleport.
void AgentCrowd::FollowTransform(NavAgent& agent) {
  Transform& t = agent.transform();
  if (!agent.updatePosition || t.worldVersion() == agent.writtenVersion_) return;
  const Vec3 moved = t.position() - agent.writtenPosition_;
  if (OnMesh(agent) && glm::length(moved) <= kMaxFollowSlide) {
    Move(agent, moved);
  } else {
    // If no mesh lies near the new place, Warp changes nothing: an agent still on the mesh has its
    // object put back by WriteTransform, and one off the mesh tries again at the next Update.
    Warp(agent, t.position());
  }
}

void AgentCrowd::WriteTransform(NavAgent& agent, float dt) {
  Transform& t = agent.transform();
  const dtCrowdAgent& ag = Agent(agent);
  if (agent.updatePosition && ToVec(ag.npos) != t.position()) t.SetPosition(ToVec(ag.npos));
  // Only horizontal motion sets the heading, so slopes do not tilt the object. Below 0.01 m/s
  // there is no steady direction to turn to, and the old rotation stays.
  const Vec3 flat(ag.vel[0], 0, ag.vel[2]);
  if (agent.updateRotation && glm::length(flat) > 0.01f) {
    t.SetRotation(RotateTowards(t.rotation(), LookRotation(flat), agent.angularSpeed * dt));
  }
  // Noted after both writes, so that the turn is not taken for a move by other code either.
  agent.writtenVersion_ = t.worldVersion();
  agent.writtenPosition_ = t.position();
}

void AgentCrowd::Update(std::span<NavAgent* const> agents, float dt) {
  for (NavAgent* agent : agents) {
    if (agent->slot_ < 0) continue;
    FollowTransform(*agent);
    // Following may have warped the agent, and adding it again can leave it without a slot.
    if (agent->slot_ < 0) continue;
    const dtCrowdAgentParams params = Params(*agent, BrakedSpeed(*agent));
    crowd_->updateAgentParameters(agent->slot_, &params);
  }
  // The crowd steps once, after all parameters are set, because the agents steer around one
  // another.
  crowd_->update(dt, nullptr);
  for (NavAgent* agent : agents) {
    if (OnMesh(*agent)) WriteTransform(*agent, dt);
  }
}

}  // namespace engine
