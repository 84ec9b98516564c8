#include "frame/destroy.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace cumbre {

namespace {

bool HoldsHost(const engine::Object& target, const engine::Object& host) {
  for (const engine::Object* o = &host; o; o = o->parent()) {
    if (o == &target) return true;
  }
  return false;
}

// Takes the list by value and never touches the caller after the first destroy, since the
// caller may be among the destroyed. The host's own hierarchy goes at the end of the frame:
// tearing it down now would pull it from under the hook or event that is running this call.
void DestroyListed(std::vector<engine::Ref<engine::Transform>> targets, engine::Object& host) {
  engine::World& world = host.world();
  const engine::Ref<engine::Object> hostRef(&host);
  for (const auto& target : targets) {
    if (!target) continue;
    engine::Object& object = target->object();
    if (hostRef && HoldsHost(object, *hostRef)) {
      world.Destroy(&object);
    } else {
      world.DestroyImmediate(&object);
    }
  }
}

}  // namespace

void destroy::Ejecutar() {
  if (timeToWait != 0) {
    StartRoutine("Esperar", Esperar(timeToWait));
    return;
  }
  DestroyListed(objToDestroy, object());
}

engine::Routine destroy::Esperar(float seconds) {
  co_await engine::WaitSeconds{seconds};
  DestroyListed(objToDestroy, object());
}

}  // namespace cumbre
