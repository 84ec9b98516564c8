#pragma once
// Streams the pitch and yaw of an object that one client aims (a turret's barrel, a head): the
// owner's copy writes its local euler x and y at each serialization, and every other copy turns
// smoothly towards the last values received, the short way round, with its roll held at 0.
// Observed by the object's network view; outside a room it removes itself.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/NetworkView.h"

namespace cumbre {

class NetRotationSync : public engine::Component, public engine::net::StreamObserver {
 public:
  // The share of the remaining turn made per second (clamped to all of it on long frames).
  float Smooth = 5;
  // The view whose owner aims the object; without it the copy does not turn.
  engine::Ref<engine::net::NetworkView> pv;
  // The last pitch (x) and yaw (y) received, in degrees.
  engine::Vec2 CatchRot{0, 0};

  void OnCreate() override;
  void Tick() override;
  void OnSerialize(engine::net::StateStream& stream, const engine::net::Sender* sender) override;

  static void Describe(engine::TypeBuilder<NetRotationSync>& t);

 private:
  bool warned_ = false;  // a malformed update was logged already

  bool Online() const;
  void Refuse(const engine::net::Sender* sender);
};

}  // namespace cumbre
