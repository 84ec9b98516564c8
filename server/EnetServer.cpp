/*
 * Carries datagrams between an ENet host and a ServerHandler, giving each connection a numeric id
 * that is also kept in the ENet peer's data pointer. Start must succeed before Pass or Run; each
 * pass hands the waiting events to the handler, lets it flush, and sends what can go. Only a
 * limited number of reliable packets per peer are in ENet's hands at once, and the rest wait in
 * held. The ids in holding_ must have an entry in peers_, because ReleaseHeld looks them up with
 * at().
 */
#include "server/EnetServer.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/net/EnetLibrary.h"

namespace server {

using engine::net::DisconnectCause;
using engine::net::PeerId;

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock never runs backwards, so a change of the system time does not disturb
  // intervals.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

PeerId IdOf(const ENetPeer* peer) {
  // A cleared data pointer reads as id 0, so events of a dropped peer are ignored as long as no
  // live peer has that id.
  return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

// What a reliable packet's free callback needs: ENet frees the packet once the peer has
// acknowledged it, or when the peer is reset.
struct Sent {
  EnetServer* server;
  PeerId peer;
};

}  // namespace

EnetServer::EnetServer(engine::net::ServerHandler& handler) : handler_(handler) {}

EnetServer::~EnetServer() {
  // Destroying the host frees the packets still queued, which calls OnPacketFreed; this happens in
  // the destructor's body, while peers_ still exists.
  if (host_) enet_host_destroy(host_);
}

bool EnetServer::Start(const EnetServerConfig& config, std::string& error) {
  if (!engine::net::EnsureEnet()) {
    error = "ENet could not be initialised";
    return false;
  }
  ENetAddress address{};
  if (enet_address_set_host(&address, config.bind.c_str()) != 0) {
    error = fmt::format("bind address \"{}\" does not resolve", config.bind);
    return false;
  }
  address.port = config.port;
  host_ = enet_host_create(&address, config.maxPeers, engine::net::kChannelCount, 0, 0);
  if (!host_) {
    error = fmt::format("cannot listen on {}:{}", config.bind, config.port);
    return false;
  }
  engine::net::LimitToProtocol(host_, engine::net::kServerWaitingBytes);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kServerSocketBufferBytes);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kServerSocketBufferBytes);
  timeoutMs_ = config.timeoutMs;
  return true;
}

void EnetServer::Pass(uint32_t waitMs) {
  ENetEvent event;
  // Only this call waits; the loop then takes the events that are already queued.
  int got = enet_host_service(host_, &event, waitMs);
  while (got > 0) {
    Handle(event, NowMs());
    got = enet_host_check_events(host_, &event);
  }
  // The handler's new datagrams come first and line up behind older held ones. ReleaseHeld then
  // fills the places freed by acknowledgements, and the host flush sends it all in this pass
  // instead of at the next service call.
  handler_.Flush(NowMs());
  ReleaseHeld();
  enet_host_flush(host_);
}

// The stop flag is read between passes, so an idle server notices it after about 5 ms.
void EnetServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) Pass(5);
}

void EnetServer::Handle(const ENetEvent& event, int64_t now) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      PeerId id = nextPeer_++;
      event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      // The 0 keeps ENet's default retry limit. With timeoutMs_ at 10000, a silent peer is dropped
      // between 5000 and 10000 ms, depending on how far its resends have backed off.
      enet_peer_timeout(event.peer, 0, timeoutMs_ / 2, timeoutMs_);
      // The entry is made before the handler is told, so a Send from inside OnPeerConnected finds
      // the peer.
      peers_[id].peer = event.peer;
      handler_.OnPeerConnected(id, now);
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      PeerId id = IdOf(event.peer);
      auto channel = engine::net::ChannelOfNumber(event.channelID);
      if (peers_.contains(id)) {
        handler_.OnPeerDatagram(id, channel, {event.packet->data, event.packet->dataLength}, now);
      }
      // A received packet belongs to the caller and is destroyed even when its peer is no longer
      // listed. The handler's view of the data ends here, so it must copy what it keeps.
      enet_packet_destroy(event.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      PeerId id = IdOf(event.peer);
      holding_.erase(id);
      // The entry is gone before the callbacks run, so a Send to this peer from them does nothing.
      // A peer the server itself dropped has no entry left, and neither callback is called for it.
      if (peers_.erase(id)) {
        LogDeparture(id, event.data);
        bool onPurpose =
            event.data == static_cast<enet_uint32>(DisconnectCause::DisconnectByClientLogic);
        if (onPurpose && goodbye_) goodbye_(id);
        handler_.OnPeerDisconnected(id, now);
      }
      event.peer->data = nullptr;
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void EnetServer::LogDeparture(PeerId peer, enet_uint32 data) const {
  // ENet reports its own timeout with no data; our clients always state their cause.
  if (data == 0) {
    engine::log::Warn("peer {} disconnected ({}): its connection timed out ({} ms unanswered)",
                      peer, engine::net::CauseName(DisconnectCause::ServerTimeout), timeoutMs_);
    return;
  }
  auto cause = engine::net::CauseFromValue(data);
  engine::log::Info(
      "peer {} left ({})", peer,
      cause ? std::string(engine::net::CauseName(*cause)) : fmt::format("cause {}", data));
}

void EnetServer::Send(PeerId peer, engine::net::Channel channel, engine::net::Bytes datagram) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Link& link = it->second;
  if (channel == engine::net::Channel::Reliable) {
    // A datagram also waits when there is room but older ones are held; otherwise it would
    // overtake them.
    if (link.held.empty() && link.inFlight < kReliableInFlight) {
      SendReliable(peer, link, datagram);
    } else {
      link.held.push_back(std::move(datagram));
      holding_.insert(peer);
    }
    return;
  }
  ENetPacket* packet = enet_packet_create(datagram.data(), datagram.size(), 0);
  // ENet owns the packet once it is queued; if queuing fails, it is still ours to destroy.
  if (packet && enet_peer_send(link.peer, static_cast<enet_uint8>(channel), packet) == 0) return;
  if (packet) enet_packet_destroy(packet);
  engine::log::Warn("peer {}: a datagram could not be queued", peer);
}

bool EnetServer::SendReliable(PeerId id, Link& link, const engine::net::Bytes& datagram) {
  ENetPacket* packet =
      enet_packet_create(datagram.data(), datagram.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  // The record lives as long as its packet, and OnPacketFreed deletes it.
  packet->userData = new Sent{this, id};
  packet->freeCallback = &EnetServer::OnPacketFreed;
  if (enet_peer_send(link.peer, 0, packet) == 0) {
    ++link.inFlight;
    return true;
  }
  enet_packet_destroy(packet);
  engine::log::Warn("peer {}: a datagram could not be queued", id);
  return false;
}

void EnetServer::OnPacketFreed(ENetPacket* packet) {
  auto* sent = static_cast<Sent*>(packet->userData);
  auto& peers = sent->server->peers_;
  // Looked up by id because the link may have been erased before ENet frees the packet.
  auto it = peers.find(sent->peer);
  if (it != peers.end() && it->second.inFlight > 0) --it->second.inFlight;
  delete sent;
}

void EnetServer::ReleaseHeld() {
  for (auto id = holding_.begin(); id != holding_.end();) {
    Link& link = peers_.at(*id);
    // A datagram leaves held only after it was sent, so one that fails stays in front and is tried
    // again on the next pass.
    while (!link.held.empty() && link.inFlight < kReliableInFlight &&
           SendReliable(*id, link, link.held.front())) {
      link.held.pop_front();
    }
    id = link.held.empty() ? holding_.erase(id) : std::next(id);
  }
}

void EnetServer::Disconnect(PeerId peer, engine::net::DisconnectCause cause) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Link& link = it->second;
  // A peer that has not taken what it was sent is told at once (the cause travels with the
  // disconnect) and its queue dropped; any other gets what was queued for it first.
  if (link.held.empty()) {
    enet_peer_disconnect_later(link.peer, static_cast<enet_uint32>(cause));
  } else {
    enet_peer_disconnect(link.peer, static_cast<enet_uint32>(cause));
  }
  // With the pointer cleared, ENet's later disconnect event no longer leads to this id. The entry
  // is erased last, because link refers into it.
  link.peer->data = nullptr;
  holding_.erase(peer);
  peers_.erase(it);
}

}  // namespace server
