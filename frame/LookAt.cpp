/*
 * Turns `obj` towards `target` each tick while both are set.
 */
#include "frame/LookAt.h"

namespace cumbre {

void LookAt::Tick() {
  if (look && obj && target) obj->LookAt(*target);
}

}  // namespace cumbre
