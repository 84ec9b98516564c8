#pragma once
// ENet wants one initialisation per process, before any host exists.
#include <enet/enet.h>

#include <cstdlib>

namespace engine::net {

// True when ENet is ready; the first call initialises it for the rest of the process.
inline bool EnsureEnet() {
  static const bool ready = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  return ready;
}

}  // namespace engine::net
