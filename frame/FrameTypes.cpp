/*
 * Adds a set of component types to the engine's global type registry, each under a string that
 * equals its class name. Nothing is created here. A type becomes known by name once this function
 * has run, so the call has to come before any lookup by these names.
 */
#include "frame/FrameTypes.h"

#include "engine/core/Registry.h"
#include "frame/AgentPos.h"
#include "frame/Agradecer.h"
#include "frame/BotonClick.h"
#include "frame/CheckReady.h"
#include "frame/ConvertPointToWold.h"
#include "frame/EnableDisable.h"
#include "frame/Eventos.h"
#include "frame/FixGround.h"
#include "frame/Location.h"
#include "frame/LookAt.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/Movement.h"
#include "frame/PocisionarXYZ.h"
#include "frame/RigibodyMoveRotate.h"
#include "frame/RotationLock.h"
#include "frame/SaveLoad.h"
#include "frame/SimulateCam.h"
#include "frame/TriggerInOutEvent.h"
#include "frame/TriggerManager.h"
#include "frame/destroy.h"

namespace cumbre {

// The strings are separate from the C++ names. Renaming a class does not change its string, and
// changing a string breaks data that still uses the old one.
void RegisterFrameTypes() {
  // This is one shared registry, so each string needs to stay distinct.
  auto& registry = engine::Registry::Global();
  registry.Register<ManageEvent>("ManageEvent");
  registry.Register<ManageGame>("ManageGame");
  registry.Register<Eventos>("Eventos");
  registry.Register<SaveLoad>("SaveLoad");
  registry.Register<TriggerInOutEvent>("TriggerInOutEvent");
  registry.Register<TriggerManager>("TriggerManager");
  registry.Register<AgentPos>("AgentPos");
  registry.Register<Agradecer>("Agradecer");
  registry.Register<BotonClick>("BotonClick");
  registry.Register<CheckReady>("CheckReady");
  registry.Register<ConvertPointToWold>("ConvertPointToWold");
  registry.Register<EnableDisable>("EnableDisable");
  registry.Register<FixGround>("FixGround");
  registry.Register<Location>("Location");
  registry.Register<LookAt>("LookAt");
  registry.Register<Metodos>("Metodos");
  registry.Register<Movement>("Movement");
  registry.Register<PocisionarXYZ>("PocisionarXYZ");
  registry.Register<RigibodyMoveRotate>("RigibodyMoveRotate");
  registry.Register<RotationLock>("RotationLock");
  registry.Register<SimulateCam>("SimulateCam");
  // Here `destroy` is a component class, and its string keeps the lower case.
  registry.Register<destroy>("destroy");
}

}  // namespace cumbre
