#pragma once
// The summit at the top of the course's climb. A use (the message "Interactuar") tells the other
// clients of the room, whose copy of the user stops following the state stream and flies off
// on its jetpack; on the user's own client it does nothing more. The scene binds the rest: the
// statistics panel with the minutes on the stopwatch (ShowStadistic) and the local character's
// dance (Dancing).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "world/PickupObj.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace cumbre {

// What the summit asks of another player's character on this client: stop following the
// state stream and fly off. The character's jetpack implements it; a character without one
// stays where it is.
class SummitFlight : public engine::Component {
 public:
  // False when the character has no controller to stop: then nothing happens.
  virtual bool FlyOff() = 0;
};

class Summit : public PickupObj {
 public:
  // The animator integer the dance sets.
  static constexpr const char* kAccion = "accion";

  engine::Ref<engine::Object> rootMsm;
  engine::Ref<engine::Text> minuteText;
  int idAnimDancing = 4;

  void Interactuar() override;
  void InteractuarRpcClone(const std::string& user) override;
  // The whole minutes on the stopwatch into `minuteText`, and the panel shown.
  void ShowStadistic();
  // The local character dances.
  void Dancing();

  static void Describe(engine::TypeBuilder<Summit>& t);
};

}  // namespace cumbre
