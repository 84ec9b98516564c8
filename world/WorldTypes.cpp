#include "world/WorldTypes.h"

#include "engine/core/Registry.h"
#include "world/ControlRising.h"
#include "world/RisingPoint.h"

namespace cumbre {

void RegisterWorldTypes() {
  auto& registry = engine::Registry::Global();
  registry.Register<ControlRising>("ControlRising");
  registry.Register<RisingPoint>("RisingPoint");
}

}  // namespace cumbre
