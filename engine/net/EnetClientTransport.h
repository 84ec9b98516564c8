#pragma once
// A client's connection to a region's server over ENet: channel 0 reliable ordered, channel 1
// unreliable sequenced. ENet's own timeouts detect a dead server.
#include <enet/enet.h>

#include <optional>

#include "engine/net/RegionSettings.h"
#include "engine/net/Transport.h"

namespace engine::net {

class EnetClientTransport : public ClientTransport {
 public:
  explicit EnetClientTransport(RegionSettings settings, uint32_t timeoutMs = 10000);
  ~EnetClientTransport() override;
  EnetClientTransport(const EnetClientTransport&) = delete;
  EnetClientTransport& operator=(const EnetClientTransport&) = delete;

  std::optional<DisconnectCause> Connect(const std::string& region) override;
  std::optional<DisconnectCause> ConnectTo(const HostPort& address) override;
  void Send(Channel channel, Bytes datagram) override;
  void Flush() override;
  void Close() override;
  void Poll(std::vector<TransportEvent>& out) override;
  int64_t NowMs() const override;

 private:
  void Release();

  RegionSettings settings_;
  uint32_t timeoutMs_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  std::optional<DisconnectCause> failure_;
};

}  // namespace engine::net
