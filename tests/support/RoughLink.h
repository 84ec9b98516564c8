#pragma once
// A bad link for multiplayer tests: high latency and jitter, loss, duplication and reordering.
#include "engine/net/SimNetwork.h"

namespace testsupport {

inline engine::net::LinkConditions RoughLink() {
  engine::net::LinkConditions c;
  c.latencyMs = 30;
  c.jitterMs = 40;
  c.loss = 0.2;
  c.duplicate = 0.1;
  c.reorder = 0.3;
  return c;
}

}  // namespace testsupport
