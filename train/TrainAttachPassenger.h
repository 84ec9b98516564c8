#pragma once
// The train's passengers. The passenger zones on the train report what enters and leaves
// them; the first tagged arrival and the last departure fire EnterOwner and ExitOwner, and when
// the local player's character is the one, the hub hears IsOnTrain and the room hears the
// rider's board (+1) or leave (-1) report. Every client keeps the riders' nicknames from those
// reports; on the other clients the rider's character copy becomes a child of the train's root
// and follows the positions the rider streams relative to it, and is let go when the rider
// leaves. While the local player rides, its position relative to the root is measured every
// frame for its stream. When the train has been empty for a second, NoPlayerInTrain fires.
//
// With `kinematicWhileMoving`, a passenger's rigid body is kinematic while the train moves and
// dynamic while it stands.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "world/PickupObj.h"
#include "world/RiderBook.h"

namespace engine {
class Object;
class SplineLocomotive;
}  // namespace engine

namespace cumbre {

class TrainAttachPassenger : public PickupObj {
 public:
  // The tag of the local character.
  static constexpr const char* kLocalTag = "Player";
  static constexpr int kMaxPassengers = 20;
  static constexpr float kEmptySeconds = 1;

  // The locomotive whose root the riders ride and whose stops and departures the passengers'
  // bodies follow.
  engine::Ref<engine::SplineLocomotive> train;
  // A child of the train's root that follows the local character.
  engine::Ref<engine::Transform> clonePlayerLocal;
  // Nicknames of the riders, in boarding order, each once.
  std::vector<std::string> Players;
  engine::Event<> NoPlayerInTrain;
  engine::Event<> EnterOwner;
  engine::Event<> ExitOwner;
  std::vector<std::string> passengerTags{kLocalTag};
  bool kinematicWhileMoving = false;
  // Tagged objects inside the passenger zones.
  int amountParent = 0;

  void SetPassengerParent(engine::Object& passenger, engine::Transform& parent);
  void RemovePassengerParent(engine::Object& passenger);
  // Reports the local player's board (+1) or leave (-1).
  void UpdateCountPlayer(int amount);
  // A rider boarded (+1) or left (-1): `namePlayer` is who, the sender of the report online.
  void IntValue(int amount, const std::string& namePlayer) override;
  void PlayerLeft(const std::string& playerName) override;
  bool IsPassenger(const std::string& tag) const;
  int Riders() const { return static_cast<int>(Players.size()); }

  void Tick() override;
  void OnDestroy() override;

  static void Describe(engine::TypeBuilder<TrainAttachPassenger>& t);

 private:
  struct BodyActions {
    engine::ListenerId onStop = 0;
    engine::ListenerId onLeave = 0;
  };

  engine::Transform* Root() const;
  void FollowLocal();
  RiderBook::Carrier Carrier();
  void WatchBody(engine::Object& passenger);
  void ForgetBody(const engine::Object& passenger);

  // The per-passenger actions on the train's stop and departure, by passenger.
  std::map<const engine::Object*, BodyActions> bodyActions_;
  RiderBook riders_;
};

}  // namespace cumbre
