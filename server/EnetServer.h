#pragma once
// The server core on ENet: one host, channel 0 reliable ordered, channel 1 unreliable
// sequenced. Each pass drains every waiting event and then flushes, so what arrived together
// goes out together, one datagram per channel per recipient.
#include <enet/enet.h>

#include <atomic>
#include <map>
#include <string>

#include "engine/net/Transport.h"

namespace server {

struct EnetServerConfig {
  std::string bind = "127.0.0.1";
  uint16_t port = 5055;
  size_t maxPeers = 4095;
  uint32_t timeoutMs = 10000;
};

class EnetServer : public engine::net::ServerOutput {
 public:
  explicit EnetServer(engine::net::ServerHandler& handler);
  ~EnetServer() override;
  EnetServer(const EnetServer&) = delete;
  EnetServer& operator=(const EnetServer&) = delete;

  // False, with the reason in `error`, when the address cannot be bound.
  bool Start(const EnetServerConfig& config, std::string& error);
  // One pass: waits up to `waitMs` for input, handles all of it, flushes.
  void Pass(uint32_t waitMs);
  // Passes until `stop` is set.
  void Run(const std::atomic<bool>& stop);
  uint16_t port() const { return host_ ? host_->address.port : 0; }

  void Send(engine::net::PeerId peer, engine::net::Channel channel,
            engine::net::Bytes datagram) override;
  void Disconnect(engine::net::PeerId peer, engine::net::DisconnectCause cause) override;

 private:
  void Handle(const ENetEvent& event, int64_t now);
  // One line for a peer whose connection ENet closed: a timeout, or the cause the peer gave.
  void LogDeparture(engine::net::PeerId peer, enet_uint32 data) const;

  engine::net::ServerHandler& handler_;
  ENetHost* host_ = nullptr;
  uint32_t timeoutMs_ = 10000;
  std::map<engine::net::PeerId, ENetPeer*> peers_;
  engine::net::PeerId nextPeer_ = 1;
};

}  // namespace server
