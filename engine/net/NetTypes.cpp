/*
 * Adds NetworkView, the one component type handled here, to the global registry.
 */
#include "engine/net/NetTypes.h"

#include "engine/core/Registry.h"
#include "engine/net/NetworkView.h"

namespace engine::net {

void RegisterNetTypes() {
  Registry::Global().Register<NetworkView>();
}

}  // namespace engine::net
