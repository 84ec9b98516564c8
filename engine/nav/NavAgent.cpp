/*
 * Passes a component's calls on to the crowd that walks it. The calls go through crowd(), which
 * gives null while the agent has no slot, so such an agent answers with false, zero or its
 * object's position. Activation attaches the agent to the navigation service, and deactivation
 * detaches it and forgets the destination.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/internal/AgentCrowd.h"

namespace engine {

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
  t.Field("speed", &NavAgent::speed)
      .Field("angularSpeed", &NavAgent::angularSpeed)
      .Field("acceleration", &NavAgent::acceleration)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Field("radius", &NavAgent::radius)
      .Field("height", &NavAgent::height)
      .Field("updatePosition", &NavAgent::updatePosition)
      .Field("updateRotation", &NavAgent::updateRotation);
}

void NavAgent::OnActivate() {
  navigation_ = &Navigation::Of(context());
  navigation_->Attach(*this);
}

void NavAgent::OnDeactivate() {
  if (navigation_) navigation_->Detach(*this);
  hasDestination_ = false;
}

void NavAgent::OnDestroy() {
  OnDeactivate();
}

// navigation_ stays set after a detach, so slot_ is what tells whether the agent is in the crowd.
AgentCrowd* NavAgent::crowd() const {
  return navigation_ && slot_ >= 0 ? navigation_->crowd() : nullptr;
}

// The fields change only once the crowd has accepted, so a refusal keeps the old destination along
// with the old path. What is stored is the snapped point, not the target passed in.
bool NavAgent::SetDestination(Vec3 target) {
  AgentCrowd* c = crowd();
  Vec3 onMesh;
  if (!c || !c->SetDestination(*this, target, onMesh, navigation_->immediatePathBudget())) {
    return false;
  }
  hasDestination_ = true;
  destination_ = onMesh;
  return true;
}

Vec3 NavAgent::destination() const {
  return hasDestination_ ? destination_ : nextPosition();
}

void NavAgent::ResetPath() {
  if (AgentCrowd* c = crowd()) c->ResetPath(*this);
  hasDestination_ = false;
}

bool NavAgent::hasPath() const {
  const AgentCrowd* c = crowd();
  return c && c->HasPath(*this);
}

bool NavAgent::pathPending() const {
  const AgentCrowd* c = crowd();
  return c && c->PathPending(*this);
}

float NavAgent::remainingDistance() const {
  const AgentCrowd* c = crowd();
  return c ? c->RemainingDistance(*this) : 0.0f;
}

Vec3 NavAgent::velocity() const {
  const AgentCrowd* c = crowd();
  return c ? c->Velocity(*this) : Vec3(0);
}

void NavAgent::SetVelocity(Vec3 v) {
  if (AgentCrowd* c = crowd()) c->SetVelocity(*this, v);
}

Vec3 NavAgent::desiredVelocity() const {
  const AgentCrowd* c = crowd();
  return c ? c->DesiredVelocity(*this) : Vec3(0);
}

void NavAgent::Move(Vec3 offset) {
  if (AgentCrowd* c = crowd()) c->Move(*this, offset);
}

// The crowd adds the agent anew without a path, so the destination goes too; a failed warp keeps
// it.
bool NavAgent::Warp(Vec3 position) {
  AgentCrowd* c = crowd();
  if (!c || !c->Warp(*this, position)) return false;
  hasDestination_ = false;
  return true;
}

Vec3 NavAgent::nextPosition() const {
  const AgentCrowd* c = crowd();
  return c ? c->Position(*this) : transform().position();
}

bool NavAgent::isOnNavMesh() const {
  const AgentCrowd* c = crowd();
  return c && c->OnMesh(*this);
}

// Becomes an offset from the simulated position, so a mesh edge can stop the agent short of the
// given point.
void NavAgent::SetNextPosition(Vec3 position) {
  Move(position - nextPosition());
}

}  // namespace engine
