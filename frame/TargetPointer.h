#pragma once
// The off-screen pointer as the rest of the game drives it: aim it at a scene object, show it,
// hide it. The camera's pointer components implement it; mission clues and location buttons
// hold one through this interface.
#include "engine/core/Component.h"

namespace engine {
class Object;
}

namespace cumbre {

class TargetPointer : public engine::Component {
 public:
  virtual void PointerTarget(engine::Object* target) = 0;
  // Shows the pointer when its target exists and is active.
  virtual void StartTargetPointer() = 0;
  virtual void StopTargetPointer() = 0;
};

}  // namespace cumbre
