/*
 * Binds component classes to the name strings the global registry knows them by; renaming a class
 * does not change its string, which scenes refer to.
 */
#include "player/PlayerTypes.h"

#include "engine/core/Registry.h"
#include "player/Posicionar.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/motor.h"
#include "player/myJoystick.h"

namespace cumbre {

void RegisterPlayerTypes() {
  auto& registry = engine::Registry::Global();
  registry.Register<controlador>("controlador");
  registry.Register<inputMobile>("inputMobile");
  registry.Register<motor>("motor");
  registry.Register<myJoystick>("myJoystick");
  registry.Register<Posicionar>("Posicionar");
}

}  // namespace cumbre
