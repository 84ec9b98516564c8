#pragma once
// Online, one client drives the locomotive and the others follow it: the master client takes
// the locomotive's view and drives; every other client sets the locomotive's receive flag and
// eases its progress towards the one the driver streams (one number, progress x 1000), the
// short way round across the loop's wrap point. When the master client changes, the new one
// takes the driving over from where its copy is. In single-player the component removes itself
// and the locomotive drives itself.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomTypes.h"

namespace engine {
class SplineLocomotive;
}

namespace cumbre {

class LocomotoraMultiplayer : public engine::Component, public engine::net::StreamObserver {
 public:
  // The stream carries progress times this.
  static constexpr float kScale = 1000;

  engine::Ref<engine::net::NetworkView> pv;
  engine::Ref<engine::SplineLocomotive> splineLocomotive;
  // Follow rate of the copies, per second (the share of the gap closed, at most all of it).
  float smooth = 5;
  // The last progress received from the driving client.
  float catchSplineProgress = 0;

  // The room's master client changed to `player`.
  void CheckStatusLocomotive(const engine::net::Player& player);
  // One follow step of a copy at `progress` towards `caught`, over `dt` seconds at `rate`;
  // across the wrap the copy's value may leave 0..1 for a moment.
  static float Follow(float progress, float caught, float dt, float rate);

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void LateTick() override;
  void OnSerialize(engine::net::StateStream& stream, const engine::net::Sender* sender) override;

  static void Describe(engine::TypeBuilder<LocomotoraMultiplayer>& t);

 private:
  bool Online() const;
  bool IsMaster() const;
  void Drive();
  void Receive();
  void Refuse(const engine::net::Sender* sender, const engine::Value& received);

  bool warned_ = false;
};

}  // namespace cumbre
