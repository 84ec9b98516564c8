#pragma once
// The local player's interaction check: which interactable object is in reach in front of the
// character, whether the pick-up button shows, and how a press of it reaches the chosen object
// (the message "Interactuar"). The controller runs the check each frame while the player may
// interact; on the other clients' copies of a character the component removes itself.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Collider;
namespace net {
class NetworkView;
}
}  // namespace engine

namespace cumbre {

class controlador;

class interactuar : public engine::Component {
 public:
  engine::Ref<engine::net::NetworkView> pv;
  engine::LayerMask layerInteract;
  engine::LayerMask layerPlayer;
  std::vector<std::string> tagInteract;
  engine::Ref<engine::Collider> player;

 private:
  engine::Ref<controlador> control;

 public:
  engine::Vec3 centerCube{0, 0, 0};
  engine::Vec3 DimensionCube{0.5f, 0.5f, 0.5f};

  void OnStart() override;
  // Chooses the interactable most in front of the character, shows or hides the pick-up button
  // and hands a press of it to the chosen object.
  void CheckInteraction();

  static void Describe(engine::TypeBuilder<interactuar>& t);

 private:
  // Tagged as usable and seen from the player's body.
  bool Available(const engine::Collider& col) const;
  // How straight ahead of the character the object lies: the cosine in the horizontal plane.
  float Frontness(const engine::Collider& col) const;
  void ShowPickup(bool visible) const;
  void Interactuar(const engine::Collider& col) const;
};

}  // namespace cumbre
