#pragma once
// Where the services put what they send: one queue per peer and channel, flushed by the server
// as one datagram per channel per recipient.
#include <string>

#include "engine/net/Protocol.h"
#include "engine/net/Transport.h"

namespace server {

using engine::net::PeerId;

class Outbox {
 public:
  virtual ~Outbox() = default;
  // `encoded` is one message from engine::net::EncodeMessage, so a broadcast encodes once.
  virtual void Queue(PeerId peer, engine::net::Channel channel,
                     const engine::net::Bytes& encoded) = 0;
  void Queue(PeerId peer, const engine::net::Message& message) {
    Queue(peer, engine::net::Channel::Reliable, engine::net::EncodeMessage(message));
  }
  // Closes a peer's connection, telling it why.
  virtual void Close(PeerId peer, engine::net::DisconnectCause cause, const std::string& why) = 0;
};

}  // namespace server
