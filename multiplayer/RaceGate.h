#pragma once
// A scene's way into the race's start and finish: bound to a trigger, a button or a sequence,
// it raises the event hub's StartGame or FinishGame on this client, as the locomotive lever and
// the endurance point do.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace cumbre {

class RaceGate : public engine::Component {
 public:
  // Raises StartGame while the race has not started.
  void Abrir();
  // Raises FinishGame while the local player has not finished.
  void Cruzar();

  static void Describe(engine::TypeBuilder<RaceGate>& t);
};

}  // namespace cumbre
