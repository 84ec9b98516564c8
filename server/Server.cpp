/*
 * Takes connection events and datagrams from the transport, decodes them and routes each message
 * by the kind of peer: pending until a hello is admitted, then room or chat. Replies, and what the
 * services send through the Outbox side, collect in per-peer builders, and Flush hands them to the
 * output. A kick follows the same path: it queues a last message and marks the peer as closing,
 * and the entry is erased when Flush sends or when the transport reports the disconnect. Nothing
 * leaves the server between flushes, so the transport has to keep calling Flush.
 */
#include "server/Server.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"

namespace server {

using engine::net::Channel;
using engine::net::DisconnectCause;
using engine::net::Message;
using engine::net::MessageIndex;
namespace msg = engine::net::msg;

namespace {

// The range test leans on the order of the alternatives in the Message variant: whatever stands
// between JoinLobby and LoadLevel counts as a room request. RejoinRoom and RoomAck are tested by
// type in addition to the range.
bool IsRoomRequest(const Message& m) {
  return (m.index() >= MessageIndex<msg::JoinLobby>() &&
          m.index() <= MessageIndex<msg::LoadLevel>()) ||
         std::holds_alternative<msg::RejoinRoom>(m) || std::holds_alternative<msg::RoomAck>(m);
}

bool IsChatRequest(const Message& m) {
  return m.index() >= MessageIndex<msg::ChatSubscribe>() &&
         m.index() <= MessageIndex<msg::ChatSetStatus>();
}

bool IsName(const std::string& s) {
  return s.size() <= engine::net::kMaxNameLength;
}

}  // namespace

// The services receive *this as their Outbox and a reference to config_.limits, so config_ has to
// stay declared before them in the class.
Server::Server(ServerConfig config)
    : config_(std::move(config)),
      rooms_(*this, config_.limits, config_.firstActor, config_.playerTtlMs),
      chat_(*this, config_.chatHistory, config_.limits) {}

// The entry is reset even if the peer number is already known, so no allowance, queue or admission
// carries over. Setting lastHeard here gives a peer that has sent nothing yet the full timeout.
void Server::OnPeerConnected(PeerId peer, int64_t nowMs) {
  now_ = nowMs;
  Peer& p = peers_[peer];
  p = Peer{};
  p.lastHeard = nowMs;
  p.allowance = TokenBucket(config_.operationLimit, Burst(), nowMs);
}

void Server::OnPeerDatagram(PeerId peer, Channel, std::span<const uint8_t> data, int64_t nowMs) {
  auto it = peers_.find(peer);
  if (it == peers_.end() || it->second.closing) return;
  Peer& p = it->second;
  now_ = nowMs;
  ++stats_.datagramsIn;
  p.lastHeard = nowMs;
  engine::net::DecodeResult decoded = engine::net::DecodeDatagram(data);
  if (!decoded.ok()) return Malformed(peer, p, decoded.error);
  if (OverLimit(p, decoded.messages.size(), nowMs)) {
    return Kick(peer, p, DisconnectCause::DisconnectByOperationLimit,
                fmt::format("more than {} messages a second (bursts up to {})",
                            config_.operationLimit, Burst()));
  }
  stats_.messagesIn += decoded.messages.size();
  for (const Message& message : decoded.messages) {
    // A message of this same datagram may have got the peer kicked. The rest is skipped, and p is
    // still valid because a kick marks the entry without erasing it.
    if (p.closing) break;
    Dispatch(peer, p, message, nowMs);
  }
}

// Without an earlier NoteGoodbye the end counts as a dropped connection, which lets the room
// service keep the seat for its window.
void Server::OnPeerDisconnected(PeerId peer, int64_t nowMs) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  now_ = nowMs;
  ++stats_.disconnects[DisconnectCause::None];
  Leave(peer, it->second, !it->second.saidGoodbye);
  peers_.erase(it);
}

void Server::Flush(int64_t nowMs) {
  now_ = nowMs;
  // Silence is looked for a few times per timeout, not at every flush: a flush comes with every
  // pass, and a pass with nearly every datagram when thousands of peers are connected.
  if (nowMs >= nextTimeoutScan_) {
    // With the default timeout of 10000 ms, a twentieth is 500, clamped to a scan every 100 ms; a
    // timeout of 1000 gives 50. A silent peer may thus outstay its timeout by about one scan
    // interval.
    nextTimeoutScan_ = nowMs + std::clamp<int64_t>(config_.timeoutMs / 20, 1, 100);
    KickSilent(nowMs);
  }
  if (nowMs < nextSend_) return;
  // With an interval of 0, nextSend_ stays 0 and every flush sends.
  if (config_.sendIntervalMs > 0) nextSend_ = nowMs + config_.sendIntervalMs;
  // Expiry and lobby updates come before the queues are drained, so whatever they queue goes out
  // in this same pass.
  rooms_.Expire(nowMs);
  rooms_.Flush();
  // Taking the whole list leaves pending_ empty, so a peer queued to from here on is listed for
  // the next flush. A listed peer may have disconnected in the meantime, hence the lookup.
  for (PeerId peer : std::exchange(pending_, {})) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) continue;
    Peer& p = it->second;
    p.pending = false;
    for (int channel = 0; channel < engine::net::kChannelCount; ++channel) {
      for (engine::net::Bytes& datagram : p.out[channel].Take()) {
        ++stats_.datagramsOut;
        if (output_) output_->Send(peer, static_cast<Channel>(channel), std::move(datagram));
      }
    }
    // The disconnect follows the peer's last datagrams, among them the Kick message that tells it
    // the cause.
    if (!p.closing) continue;
    if (output_) output_->Disconnect(peer, p.closeCause);
    peers_.erase(it);
  }
}

void Server::KickSilent(int64_t nowMs) {
  for (auto& [peer, p] : peers_) {
    if (!p.closing && nowMs - p.lastHeard > config_.timeoutMs) {
      Kick(peer, p, DisconnectCause::ServerTimeout, "nothing heard from the peer in time");
    }
  }
}

// The pending flag keeps a peer from being listed twice, however many messages are queued for it
// before the flush.
engine::net::DatagramBuilder& Server::Out(PeerId peer, Peer& p, Channel channel) {
  if (!p.pending) {
    p.pending = true;
    pending_.push_back(peer);
  }
  return p.out[static_cast<int>(channel)];
}

void Server::NoteGoodbye(PeerId peer) {
  if (auto it = peers_.find(peer); it != peers_.end()) it->second.saidGoodbye = true;
}

// Only queues the kicks; a flush that gets past the send interval must still follow. The cause is
// not a timeout, so no seat is kept.
void Server::Shutdown() {
  for (auto& [peer, p] : peers_) {
    if (!p.closing) {
      Kick(peer, p, DisconnectCause::DisconnectByDisconnectMessage, "the service is stopping");
    }
  }
}

void Server::Queue(PeerId peer, Channel channel, const engine::net::Bytes& encoded) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  ++stats_.messagesOut;
  Out(peer, it->second, channel).AddEncoded(encoded);
}

// Does not erase the peer, so callers may go on using their reference or iterating over peers_.
// Queuing the message through Out also lists the peer in pending_, and that is how Flush comes to
// close it.
void Server::Kick(PeerId peer, Peer& p, DisconnectCause cause, const std::string& why) {
  engine::log::Warn("peer {} disconnected ({}): {}", peer, engine::net::CauseName(cause),
                    engine::LogText(why));
  ++stats_.disconnects[cause];
  // A peer that fell silent may come back within the window; the others were sent away.
  Leave(peer, p, cause == DisconnectCause::ServerTimeout);
  Out(peer, p, Channel::Reliable).Add(msg::Kick{cause, why});
  p.closing = true;
  p.closeCause = cause;
}

// A peer that is already closing keeps its first cause and is not counted again.
void Server::Close(PeerId peer, DisconnectCause cause, const std::string& why) {
  auto it = peers_.find(peer);
  if (it != peers_.end() && !it->second.closing) Kick(peer, it->second, cause, why);
}

// Resetting the kind makes a second call do nothing, as when the transport reports the disconnect
// of a peer already kicked. A kept seat's window starts at now_, so callers that pass `dropped`
// must have set it.
void Server::Leave(PeerId peer, Peer& p, bool dropped) {
  if (p.kind == Kind::Room) rooms_.Disconnect(peer, dropped, now_);
  if (p.kind == Kind::Chat) chat_.Disconnect(peer);
  p.kind = Kind::Pending;
}

// Also counts well-formed messages the peer may not send, reported by Dispatch. With the default
// maximum of 5, the fifth one disconnects; the count is not reset while the connection lasts.
void Server::Malformed(PeerId peer, Peer& p, const std::string& why) {
  ++stats_.malformed;
  engine::log::Warn("peer {}: dropped a malformed datagram: {}", peer, why);
  if (++p.malformed >= config_.maxMalformed) {
    Kick(peer, p, DisconnectCause::DisconnectByServerLogic, "too many malformed datagrams");
  }
}

// With the defaults the bucket holds 2000 messages and regains 2 a millisecond. A full bucket
// asked for 2001 ends one message below empty, which counts as over the limit.
bool Server::OverLimit(Peer& p, size_t messages, int64_t nowMs) {
  return !p.allowance.Take(static_cast<int64_t>(messages), nowMs);
}

int Server::Burst() const {
  return config_.operationBurst > 0 ? config_.operationBurst : config_.operationLimit;
}

// Pings are answered first, so they work before the hello too. Until a peer is admitted, anything
// else but a hello ends the connection.
void Server::Dispatch(PeerId peer, Peer& p, const Message& message, int64_t nowMs) {
  if (const auto* ping = std::get_if<msg::Ping>(&message)) {
    Out(peer, p, Channel::Reliable).Add(msg::Pong{ping->time});
    return;
  }
  if (p.kind == Kind::Pending) {
    if (const auto* hello = std::get_if<msg::Hello>(&message)) return Admit(peer, p, *hello);
    if (const auto* hello = std::get_if<msg::ChatHello>(&message)) return Admit(peer, p, *hello);
    return Kick(peer, p, DisconnectCause::OperationNotAllowedInCurrentState,
                fmt::format("{} before the hello", engine::net::MessageName(message)));
  }
  if (const auto* voice = std::get_if<msg::VoiceFrame>(&message); voice && p.kind == Kind::Room) {
    return rooms_.Voice(peer, *voice, nowMs);
  }
  if (p.kind == Kind::Room && IsRoomRequest(message)) return rooms_.Handle(peer, message);
  if (p.kind == Kind::Chat && IsChatRequest(message)) return chat_.Handle(peer, message);
  Malformed(
      peer, p,
      fmt::format("{} is not a request this peer may send", engine::net::MessageName(message)));
}

void Server::Admit(PeerId peer, Peer& p, const msg::Hello& hello) {
  if (hello.protocol != engine::net::kProtocolVersion) {
    return Kick(peer, p, DisconnectCause::InvalidAuthentication,
                fmt::format("protocol {} where {} is served", hello.protocol,
                            engine::net::kProtocolVersion));
  }
  if (!IsName(hello.nickname) || !IsName(hello.appVersion)) {
    return Kick(peer, p, DisconnectCause::InvalidAuthentication,
                "the nickname or application version is too long");
  }
  if (std::find(config_.regions.begin(), config_.regions.end(), hello.region) ==
      config_.regions.end()) {
    return Kick(
        peer, p, DisconnectCause::InvalidRegion,
        fmt::format("region \"{}\" is not served here", engine::net::QuotePeerText(hello.region)));
  }
  // Compared before the newcomer is added: with a maximum of 3, the third user enters and the
  // fourth is refused. Chat peers are not in this count.
  if (config_.maxCcu > 0 && rooms_.playerCount() >= config_.maxCcu) {
    return Kick(peer, p, DisconnectCause::MaxCcuReached,
                fmt::format("the service holds its maximum of {} users", config_.maxCcu));
  }
  p.kind = Kind::Room;
  rooms_.Connect(peer, {hello.nickname, hello.region, hello.appVersion});
}

void Server::Admit(PeerId peer, Peer& p, const msg::ChatHello& hello) {
  if (hello.protocol != engine::net::kProtocolVersion || hello.appId.empty() ||
      !IsName(hello.appId) || !IsName(hello.appVersion) || !IsName(hello.userId)) {
    return Kick(peer, p, DisconnectCause::InvalidAuthentication,
                "chat hello without a valid protocol, application id and user id");
  }
  // The kind changes only after the chat service accepts. On a refusal the peer is still pending,
  // so the kick does not make Leave disconnect it from a service it never joined.
  std::string refused = chat_.Connect(peer, hello.appId + "/" + hello.appVersion, hello.userId);
  if (!refused.empty()) return Kick(peer, p, DisconnectCause::InvalidAuthentication, refused);
  p.kind = Kind::Chat;
}

}  // namespace server
