#pragma once
// The seams between the room logic and the wire: a client's connection to one server, and the
// server side a transport drives. The in-process network and ENet both implement them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/DisconnectCause.h"
#include "engine/net/HostPort.h"
#include "engine/net/Protocol.h"

namespace engine::net {

struct TransportEvent {
  enum class Kind { Connected, Received, Disconnected };
  Kind kind = Kind::Received;
  Channel channel = Channel::Reliable;
  Bytes data;
  DisconnectCause cause = DisconnectCause::None;
};

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  // Starts connecting to the server of a region. A cause means it failed at once.
  virtual std::optional<DisconnectCause> Connect(const std::string& region) = 0;
  // Starts connecting to another server of the service, the one a redirect names. A transport
  // that reaches a single server (the in-process network) has no other to go to.
  virtual std::optional<DisconnectCause> ConnectTo(const HostPort&) {
    return DisconnectCause::ExceptionOnConnect;
  }
  virtual void Send(Channel channel, Bytes datagram) = 0;
  // Pushes what Send queued onto the wire.
  virtual void Flush() = 0;
  // Closes the connection; no Disconnected event follows.
  virtual void Close() = 0;
  // Takes the events that arrived since the last call, in arrival order.
  virtual void Poll(std::vector<TransportEvent>& out) = 0;
  // Milliseconds on this transport's clock (simulated in process, steady on ENet).
  virtual int64_t NowMs() const = 0;
};

using PeerId = uint32_t;

// What the server logic does to its peers; the transport carries it out.
class ServerOutput {
 public:
  virtual ~ServerOutput() = default;
  virtual void Send(PeerId peer, Channel channel, Bytes datagram) = 0;
  // Closes a peer's connection after what was sent to it so far; the peer learns `cause`.
  virtual void Disconnect(PeerId peer, DisconnectCause cause) = 0;
};

// What a transport reports to the server logic.
class ServerHandler {
 public:
  virtual ~ServerHandler() = default;
  virtual void OnPeerConnected(PeerId peer, int64_t nowMs) = 0;
  virtual void OnPeerDatagram(PeerId peer, Channel channel, std::span<const uint8_t> data,
                              int64_t nowMs) = 0;
  virtual void OnPeerDisconnected(PeerId peer, int64_t nowMs) = 0;
  // After a pass over the arrived input: timeouts, then one datagram per channel per recipient.
  virtual void Flush(int64_t nowMs) = 0;
};

}  // namespace engine::net
