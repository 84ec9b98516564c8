/*
 * Wires the server core and the simulated network together both ways, so input and output share
 * one path.
 */
#include "server/InProcessService.h"

namespace server {

InProcessService::InProcessService(uint64_t seed, engine::net::LinkConditions conditions,
                                   ServerConfig config)
    : server_(std::move(config)), network_(seed, conditions) {
  network_.AttachServer(server_);
  server_.SetOutput(&network_);
}

}  // namespace server
