#pragma once
// The room and chat service inside the test's own process: the server core on the in-process
// network, advanced by hand. Every multiplayer test runs its clients on one of these.
#include <memory>

#include "engine/net/SimNetwork.h"
#include "server/Server.h"

namespace server {

class InProcessService {
 public:
  explicit InProcessService(uint64_t seed, engine::net::LinkConditions conditions = {},
                            ServerConfig config = {});

  std::unique_ptr<engine::net::ClientTransport> CreateClient() { return network_.CreateClient(); }
  std::unique_ptr<engine::net::ClientTransport> CreateClient(
      const engine::net::LinkConditions& conditions) {
    return network_.CreateClient(conditions);
  }
  void Advance(int64_t ms) { network_.Advance(ms); }

  engine::net::SimNetwork& network() { return network_; }
  Server& server() { return server_; }

 private:
  Server server_;
  engine::net::SimNetwork network_;
};

}  // namespace server
