/*
 * Adds Animator to the global type registry through a single call.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"

namespace engine {

void RegisterAnimTypes() {
  Registry::Global().Register<Animator>();
}

}  // namespace engine
