/*
 * Ties component classes to the names scenes use; renaming a class must leave its string
 * unchanged, or scenes lose it.
 */
#include "world/WorldTypes.h"

#include "engine/core/Registry.h"
#include "world/ControlRising.h"
#include "world/RisingPoint.h"
#include "world/obstaculo.h"

namespace cumbre {

void RegisterWorldTypes() {
  auto& registry = engine::Registry::Global();
  registry.Register<ControlRising>("ControlRising");
  registry.Register<RisingPoint>("RisingPoint");
  registry.Register<obstaculo>("obstaculo");
}

}  // namespace cumbre
