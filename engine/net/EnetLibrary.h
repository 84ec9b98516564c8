#pragma once
// ENet wants one initialisation per process, before any host exists.
#include <enet/enet.h>

#include <cstdlib>

#include "engine/net/Limits.h"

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

// Holds the peers of `host` to what the protocol allows instead of ENet's defaults (32 MB each):
// no packet over a datagram's limit, and at most `waitingBytes` received and not yet handed over.
inline void LimitToProtocol(ENetHost* host, size_t waitingBytes) {
  host->maximumPacketSize = kMaxDatagramBytes;
  host->maximumWaitingData = waitingBytes;
}

}  // namespace engine::net
