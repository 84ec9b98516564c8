#pragma once
// Destroys listed objects when a scene event asks for it, at once or after a delay.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace cumbre {

class destroy : public engine::Component {
 public:
  float timeToWait = 0;
  std::vector<engine::Ref<engine::Transform>> objToDestroy;

  // With no wait, destroys during the call; else once `timeToWait` seconds have passed (unless
  // this object is deactivated first). Empty entries are skipped.
  void Ejecutar();

  static void Describe(engine::TypeBuilder<destroy>& t) {
    t.Field("timeToWait", &destroy::timeToWait).Field("objToDestroy", &destroy::objToDestroy);
    t.Method("Ejecutar", &destroy::Ejecutar);
  }

 private:
  engine::Routine Esperar(float seconds);
};

}  // namespace cumbre
