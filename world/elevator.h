#pragma once
// An elevator: a kinematic platform that eases between two points and carries what stands on
// it. A trigger volume (colliderElevator) counts its passengers. When the local player boards
// or leaves, the other clients hear of it ("IntValueRpc" with +1 or -1): they make that
// player's copy a child of the platform and let it follow the positions the rider sends
// relative to the platform, and let it go again when the rider leaves.
//
// The local player's own colliders are counted apart from the other passengers, so its board
// and leave reports follow the local character alone, whoever else rides. Each trip and each
// rider change goes to the run's journal.
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "world/PickupObj.h"
#include "world/RiderBook.h"

namespace engine {
class Object;
class Rigidbody;
}  // namespace engine

namespace cumbre {

class Eventos;

class elevator : public PickupObj {
 public:
  // The tag of the local character; remote copies carry "PlayerClone".
  static constexpr const char* kLocalTag = "Player";
  static constexpr int kMaxPassengers = 20;
  static constexpr float kEmptySeconds = 0.9f;

  // Never told to the room: every client runs its elevator alone.
  bool forceLocal = false;
  // Easing of the position along the path, over progress 0..1.
  engine::AnimationCurve curva = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::Ref<engine::Transform> origin;
  engine::Ref<engine::Transform> target;
  // A child of the platform where the local rider's position relative to it is measured.
  engine::Ref<engine::Transform> clonePlayer;
  // Progress per second towards the target, and back towards the origin (whole path = 1).
  float TimeMoveTarget = 0.5f;
  float TimeReset = 0.5f;
  std::vector<std::string> PassengerTags{kLocalTag};
  // Nicknames of the players on board.
  std::vector<std::string> Players;
  int amountParent = 0;
  engine::Event<> ExitOwner;
  engine::Event<> EnterOwner;
  engine::Event<> NoPlayersInElevator;
  engine::Ref<Eventos> startMove;
  engine::Ref<Eventos> EndMove;
  engine::Ref<engine::Transform> trigger;

  float actualTime() const { return actualTime_; }
  bool isMoving() const { return isMoving_; }

  void StartElevator() { StartTrip(true); }
  void ResetElevator() { StartTrip(false); }
  void ModifierScaleX(float a);
  void ModifierScaleZ(float a);
  void ResetScaleTrigger();
  void SetPassenger(engine::Object& passenger);
  void RemovePassenger(engine::Object& passenger);

  void EnterTrigger(engine::Transform& other) override;
  void ExitTrigger(engine::Transform& other) override;
  // A rider boarded (+1) or left (-1): `namePlayer` is who, the sender of the report online.
  void IntValue(int amount, const std::string& namePlayer) override;
  void PlayerLeft(const std::string& playerName) override;

  void OnStart() override;
  void PhysicsTick() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<elevator>& t);

 private:
  bool Counts(const engine::Object& passenger) const;
  void StartTrip(bool toTarget);
  bool Online() const;
  RiderBook::Carrier Carrier();
  void Record(const char* what) const;

  bool goToTarget_ = false;
  float actualTime_ = 0;
  bool isMoving_ = false;
  int localColliders_ = 0;
  engine::Vec3 scaleTrigger_{1, 1, 1};
  engine::Ref<engine::Rigidbody> rb_;
  RiderBook riders_;
};

}  // namespace cumbre
