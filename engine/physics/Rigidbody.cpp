/*
 * Routes reads and writes of a body's motion to whichever side holds it at the moment: an active
 * character mover first, then the Bullet body behind slot_, and otherwise the velocity fields kept
 * here. Poses go through the object's transform, while move targets wait in the slot for the next
 * step. slot_ is null outside the physics world, so it is tested before Bullet is touched.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CharacterMover.h"

namespace engine {

// A disabled mover counts as none, so the body then answers for itself again.
CharacterMover* Rigidbody::mover() const {
  CharacterMover* m = GetComponent<CharacterMover>();
  return m && m->isActiveAndEnabled() ? m : nullptr;
}

bool Rigidbody::kinematicNow() const {
  return isKinematic || mover();
}

Vec3 Rigidbody::position() const {
  return transform().position();
}

Quat Rigidbody::rotation() const {
  return transform().rotation();
}

void Rigidbody::SetPosition(Vec3 p) {
  transform().SetPosition(p);
}

void Rigidbody::SetRotation(Quat q) {
  transform().SetRotation(q);
}

void Rigidbody::MovePosition(Vec3 p) {
  if (!slot_) {
    SetPosition(p);
    return;
  }
  // Only stored here; a second call before the step replaces the first target.
  slot_->targetPosition = p;
}

void Rigidbody::MoveRotation(Quat q) {
  if (!slot_) {
    SetRotation(q);
    return;
  }
  slot_->targetRotation = glm::normalize(q);
}

Vec3 Rigidbody::velocity() const {
  if (const CharacterMover* m = mover()) return m->velocity();
  return slot_ ? ToVec(slot_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (CharacterMover* m = mover()) {
    m->SetVelocity(v);
  } else if (slot_) {
    slot_->body->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, so without this it would stay at
    // rest.
    slot_->body->activate(true);
  } else {
    velocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  return slot_ ? ToVec(slot_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!slot_) {
    angularVelocity_ = w;
    return;
  }
  slot_->body->setAngularVelocity(ToBt(w));
  slot_->body->activate(true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  // The floor keeps the impulse division below finite when mass is zero or negative.
  const float m = std::max(mass, 1e-4f);
  if (CharacterMover* mv = mover()) {
    // A mover takes pushes as a change of its vertical speed; its walking is its own.
    if (mode == ForceMode::VelocityChange) mv->AddVerticalSpeed(force.y);
    if (mode == ForceMode::Impulse) mv->AddVerticalSpeed(force.y / m);
    return;
  }
  if (isKinematic) return;
  if (!slot_) {
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    // An impulse of 10 on mass 2 adds 5 to the held velocity.
    if (mode == ForceMode::Impulse) velocity_ += force / m;
    return;
  }
  btRigidBody& body = *slot_->body;
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      body.applyCentralForce(ToBt(force * m));
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      // Unlike Bullet's force and impulse calls, setLinearVelocity does not apply the linear
      // factor, so it is multiplied in here; an axis with factor 0 gains no speed.
      body.setLinearVelocity(body.getLinearVelocity() + ToBt(force) * body.getLinearFactor());
      break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (kinematicNow()) return;
  if (!slot_) {
    if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    return;
  }
  btRigidBody& body = *slot_->body;
  const btVector3 t = ToBt(torque);
  // Bullet stores the inverse inertia; inverting it back lets Acceleration turn a wanted angular
  // acceleration into the torque that produces it.
  const btMatrix3x3 inertia = body.getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      body.applyTorque(inertia * t);
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
      break;
  }
  body.activate(true);
}

bool Rigidbody::IsSleeping() const {
  // A body outside the world reports false, not asleep.
  return slot_ && !slot_->body->isActive();
}

void Rigidbody::WakeUp() {
  if (slot_) slot_->body->activate(true);
}

void Rigidbody::OnActivate() {
  PhysicsWorld::Of(context()).Register(*this);
}

void Rigidbody::OnDeactivate() {
  // Find instead of Of, so that leaving does not install a physics world just to unregister from
  // it.
  if (PhysicsWorld* world = context().Find<PhysicsWorld>()) world->Unregister(*this);
}

void Rigidbody::OnDestroy() {
  OnDeactivate();
}

}  // namespace engine
