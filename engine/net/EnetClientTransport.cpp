/*
 * Carries datagrams between a client and one server through an ENet host with a single peer.
 * Connect looks the region up and continues in ConnectTo, which only starts the handshake; success
 * appears later as a Connected event from Poll. A failed send is not returned to the caller but
 * kept in failure_, and the next Poll turns it into a disconnection. Release brings the object
 * back to its unconnected state and is the common end of closing, losing and replacing a
 * connection.
 */
#include "engine/net/EnetClientTransport.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/net/EnetLibrary.h"

namespace engine::net {

namespace {

DisconnectCause CauseOfDisconnect(bool wasConnected, enet_uint32 data) {
  // Without an established connection the data says nothing useful, so the attempt itself counts
  // as failed.
  if (!wasConnected) return DisconnectCause::ExceptionOnConnect;
  // ENet reports its own timeout with no data; the server always states its cause.
  if (data == 0) return DisconnectCause::ClientTimeout;
  // A number outside the known causes, such as 40, becomes DisconnectByServerReasonUnknown.
  return CauseFromValue(data).value_or(DisconnectCause::DisconnectByServerReasonUnknown);
}

}  // namespace

EnetClientTransport::EnetClientTransport(RegionSettings settings, uint32_t timeoutMs)
    : settings_(std::move(settings)), timeoutMs_(timeoutMs) {}

EnetClientTransport::~EnetClientTransport() {
  Close();
}

std::optional<DisconnectCause> EnetClientTransport::Connect(const std::string& region) {
  // The old connection goes before the lookup, so an unknown region also leaves the transport
  // unconnected.
  Release();
  const ServerAddress* address = settings_.Find(region);
  if (!address) {
    log::Warn("room transport: region \"{}\" has no server in the region settings", region);
    return DisconnectCause::InvalidRegion;
  }
  return ConnectTo({address->host, address->port});
}

std::optional<DisconnectCause> EnetClientTransport::ConnectTo(const HostPort& address) {
  Release();
  if (!EnsureEnet()) return DisconnectCause::ExceptionOnConnect;
  ENetAddress target{};
  if (enet_address_set_host(&target, address.host.c_str()) != 0) {
    log::Warn("room transport: host \"{}\" does not resolve", address.host);
    return DisconnectCause::DnsExceptionOnConnect;
  }
  target.port = address.port;
  // No bind address makes this a client-only host; it has one peer, and the zeros set no bandwidth
  // limits.
  host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  if (!host_) return DisconnectCause::ExceptionOnConnect;
  LimitToProtocol(host_, kClientWaitingBytes);
  peer_ = enet_host_connect(host_, &target, kChannelCount, 0);
  if (!peer_) {
    Release();
    return DisconnectCause::ExceptionOnConnect;
  }
  // Zero keeps ENet's default retry limit. With 10000 ms, ENet may give up on unacknowledged
  // reliable data from 5000 ms and does so at 10000 ms.
  enet_peer_timeout(peer_, 0, timeoutMs_ / 2, timeoutMs_);
  return std::nullopt;
}

void EnetClientTransport::Send(Channel channel, Bytes datagram) {
  if (!peer_ || !connected_) return;
  enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(datagram.data(), datagram.size(), flags);
  if (!packet || enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) {
    // ENet takes ownership of a packet only when the send succeeds, so a refused one is freed
    // here.
    if (packet) enet_packet_destroy(packet);
    failure_ = DisconnectCause::Exception;
  }
}

void EnetClientTransport::Flush() {
  if (host_) enet_host_flush(host_);
}

void EnetClientTransport::Close() {
  if (peer_ && connected_) {
    // This does not wait for the server's acknowledgement and raises no local event. A connection
    // still in its handshake is dropped without notice.
    enet_peer_disconnect_now(peer_,
                             static_cast<enet_uint32>(DisconnectCause::DisconnectByClientLogic));
    enet_host_flush(host_);
  }
  Release();
}

void EnetClientTransport::Poll(std::vector<TransportEvent>& out) {
  if (!host_) return;
  if (failure_) {
    // The cause is copied into the event before Close, which clears failure_ through Release.
    out.push_back({TransportEvent::Kind::Disconnected, Channel::Reliable, {}, *failure_});
    Close();
    return;
  }
  ENetEvent event;
  // The disconnect case destroys the host inside the loop, so host_ is tested before each service
  // call.
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        out.push_back({TransportEvent::Kind::Connected, Channel::Reliable, {}, {}});
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        TransportEvent received{
            TransportEvent::Kind::Received,
            ChannelOfNumber(event.channelID),
            Bytes(event.packet->data, event.packet->data + event.packet->dataLength),
            {}};
        // A received packet belongs to the caller; its bytes were copied above, so it can go now.
        enet_packet_destroy(event.packet);
        out.push_back(std::move(received));
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        out.push_back({TransportEvent::Kind::Disconnected,
                       Channel::Reliable,
                       {},
                       CauseOfDisconnect(connected_, event.data)});
        // ENet has already reset the peer when it raises this event, so the pointer is cleared to
        // keep Release from resetting it again.
        peer_ = nullptr;
        Release();
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

int64_t EnetClientTransport::NowMs() const {
  using namespace std::chrono;
  // A steady clock keeps timeouts unaffected by changes to the system time; only differences
  // between its values mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void EnetClientTransport::Release() {
  // The peer lives in memory owned by the host, so it must be reset before the host is destroyed.
  if (peer_) enet_peer_reset(peer_);
  if (host_) enet_host_destroy(host_);
  peer_ = nullptr;
  host_ = nullptr;
  connected_ = false;
  failure_.reset();
}

}  // namespace engine::net
