#pragma once
// Where a client's input comes from: a device, or a script that tests and bots feed.
#include "engine/input/InputTypes.h"

namespace engine {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The input of the frame about to run. Called once per frame; what went down or up, and what
  // moved, is reported relative to the previous call.
  virtual InputFrame Sample() = 0;
};

}  // namespace engine
