/*
 * Forwards the button's call to the linked pointer, or does nothing without one.
 */
#include "train/LocationTrain.h"

namespace cumbre {

void LocationTrain::ShowLocation() {
  if (pointer) pointer->StartTargetPointer();
}

}  // namespace cumbre
