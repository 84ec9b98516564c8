#pragma once
// A player character's state stream: the owner's copy sends four animator values, its position
// and its yaw at each serialization tick; every other copy glides towards the last values it
// received. The controller's flags decide whether a copy follows the position and yaw at a given
// moment (a death or a scripted glide holds them); the animator values always blend.
//
// While the player rides a platform (`localPos`), the position goes relative to the platform the
// other clients parent the copy to: the one handed over with SetPlatform, or else the game
// manager's localPosForClone, which the elevators write.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"

namespace engine {
class Animator;
}

namespace cumbre {

class controlador;

class SmoothSyncMovement : public engine::Component, public engine::net::StreamObserver {
 public:
  float SmoothingDelay = 5;
  engine::Vec3 CorrectPos{0, 0, 0};
  float rotCaminar = 0;
  float hori = 0;
  float verti = 0;
  float run = 0;
  float angle = 0;

 private:
  engine::Ref<controlador> control;

 public:
  std::string horizontal = "horizontal";
  std::string vertical = "vertical";
  std::string rotarCaminar = "RotarCaminar";
  std::string correr = "correr";
  bool localPos = false;

  // The platform the player rides while `localPos` is set (null: the elevators' value).
  void SetPlatform(engine::Transform* platform) { platform_ = platform; }

  void OnCreate() override;
  void Tick() override;
  void OnSerialize(engine::net::StateStream& stream, const engine::net::Sender* sender) override;

  static void Describe(engine::TypeBuilder<SmoothSyncMovement>& t);

 private:
  engine::Animator* Animator() const;
  engine::Vec3 StreamedPosition() const;
  void Write(engine::net::StateStream& stream) const;
  void Read(engine::net::StateStream& stream, const engine::net::Sender& sender);
  void Follow(float f);

  engine::Ref<engine::Transform> platform_;
  bool dropLogged_ = false;
};

}  // namespace cumbre
