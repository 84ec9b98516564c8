#pragma once
// A rigid body: moves its object and the colliders under it (those without a nearer body of
// their own) by physics. Dynamic bodies are moved by the world; kinematic ones only by code
// (MovePosition / MoveRotation) and push dynamic bodies as they go. Angular velocities are in
// radians per second. On an object with a CharacterMover, the mover drives the body.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class CharacterMover;
class Collider;
struct BodySlot;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes a body may not move or turn along, combined as bits.
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 0,
  kFreezePositionY = 1 << 1,
  kFreezePositionZ = 1 << 2,
  kFreezeRotationX = 1 << 3,
  kFreezeRotationY = 1 << 4,
  kFreezeRotationZ = 1 << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  // Before the movers and colliders that lean on it, so they find it active.
  static constexpr int kExecutionOrder = -100;

  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = kFreezeNone;

  // The pose is the object's transform; writing it teleports the body (velocity kept).
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  // Moves the body to this pose during the next physics step. A kinematic body sweeps there,
  // pushing dynamic bodies and carrying what stands on it.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 radiansPerSecond);
  // Ignored by kinematic bodies.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Kinematic for the physics world: set, or driven by a character mover.
  bool kinematicNow() const;
  bool IsSleeping() const;
  void WakeUp();

  const std::vector<Collider*>& colliders() const { return colliders_; }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  static void Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints);
  }

 private:
  friend class PhysicsWorld;
  CharacterMover* mover() const;

  BodySlot* slot_ = nullptr;
  std::vector<Collider*> colliders_;
  // Held while the body is outside the world, so values set early are not lost.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
};

}  // namespace engine
