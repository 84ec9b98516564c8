/*
 * Enters three camera components in the engine's global registry, each under a string that matches
 * its class name.
 */
#include "camera/CameraTypes.h"

#include "camera/OrbitRig.h"
#include "camera/RigCameraControl.h"
#include "camera/cam.h"
#include "engine/core/Registry.h"

namespace cumbre {

void RegisterCameraTypes() {
  auto& registry = engine::Registry::Global();
  registry.Register<OrbitRig>("OrbitRig");
  registry.Register<cam>("cam");
  registry.Register<RigCameraControl>("RigCameraControl");
}

}  // namespace cumbre
