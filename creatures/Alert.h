#pragma once
// Alert: a state the scene selects, with no behaviour of its own.
#include "creatures/StateController.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Alert : public StateController {
 public:
  static void Describe(engine::TypeBuilder<Alert>& t) { DescribeBase(t); }
};

}  // namespace cumbre
